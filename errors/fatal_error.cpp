#include "errors/fatal_error.h"

#include "errors/enum_table.h"

namespace quimbrel {
namespace {

// One segment for the whole run, and one offset per step, as the code
// addresses of the steps would read in a listing of the program.
constexpr std::uint16_t programSegment = 0x1A2F;

struct StepOffset {
  Step step;
  std::uint16_t offset;
};

constexpr StepOffset stepOffsets[] = {
    // clang-format off
    {Step::OpenSettings, 0x0035},
    {Step::ReadFontMode, 0x004A},
    {Step::ReadTopLines, 0x005C},
    {Step::ReadLeftMargin, 0x006E},
    {Step::CloseSettings, 0x0079},
    {Step::PlaceStampBoxCursor, 0x0192},
    {Step::EnterLine1, 0x02A4},
    {Step::EnterLine2, 0x02C3},
    {Step::EnterLine3, 0x02E2},
    {Step::EnterLine4, 0x0301},
    {Step::EnterLine5, 0x0320},
    {Step::SendSpacing, 0x03B8},
    {Step::SendTypeface, 0x03E1},
    {Step::SendLandscapeEsc, 0x0402},
    {Step::SendLandscapeAmpersand, 0x040B},
    {Step::SendLandscapeL, 0x0414},
    {Step::SendLandscape1, 0x041D},
    {Step::SendLandscapeO, 0x0426},
    {Step::SendEmptyLines, 0x0449},
    {Step::SendMarginEsc, 0x046E},
    {Step::SendMarginAmpersand, 0x0477},
    {Step::SendMarginA, 0x0480},
    {Step::SendMarginNumber, 0x048B},
    {Step::SendMarginL, 0x0494},
    {Step::SendAddress1, 0x04B0},
    {Step::SendAddress2, 0x04C2},
    {Step::SendAddress3, 0x04D4},
    {Step::SendAddress4, 0x04E6},
    {Step::SendAddress5, 0x04F8},
    {Step::SendEjectEsc, 0x050D},
    {Step::SendEjectAmpersand, 0x0516},
    {Step::SendEjectL, 0x051F},
    {Step::SendEject0, 0x0528},
    {Step::SendEjectH, 0x0531},
    {Step::SendResetEsc, 0x0546},
    {Step::SendResetE, 0x054F},
    // clang-format on
};
static_assert(oneRowPerValueInOrder(stepOffsets, &StepOffset::step, static_cast<std::size_t>(stepCount)));

struct Message {
  std::uint8_t code;
  std::string_view text;
};

constexpr Message messages[] = {
    {code::illegalFunctionCall, "Illegal function call"},
    {code::overflow, "Overflow"},
    {code::typeMismatch, "Type mismatch"},
    {code::outOfStringSpace, "Out of string space"},
    {code::deviceTimeout, "Device timeout"},
    {code::deviceFault, "Device fault"},
    {code::outOfPaper, "Out of paper"},
    {code::fileNotFound, "File not found"},
    {code::deviceIoError, "Device I/O error"},
    {code::inputPastEnd, "Input past end of file"},
    {code::deviceUnavailable, "Device unavailable"},
    {code::permissionDenied, "Permission denied"},
    {code::diskNotReady, "Disk not ready"},
    {code::diskMediaError, "Disk-media error"},
    {code::pathFileAccessError, "Path/File access error"},
    {code::pathNotFound, "Path not found"},
};

Step lineStep(Step first, int k) { return static_cast<Step>(static_cast<int>(first) + (k - 1)); }

}  // namespace

Step enterLineStep(int k) { return lineStep(Step::EnterLine1, k); }
Step sendAddressStep(int k) { return lineStep(Step::SendAddress1, k); }

ErrorAddress addressOf(Step step) { return {programSegment, stepOffsets[static_cast<std::size_t>(step)].offset}; }

std::string_view errorMessage(std::uint8_t errorCode) {
  for (const Message& m : messages) {
    if (m.code == errorCode) return m.text;
  }
  return "Unprintable error";
}

}  // namespace quimbrel
