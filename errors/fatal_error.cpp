#include "errors/fatal_error.h"

#include <array>

namespace quimbrel {
namespace {

// One segment for the whole run, and one offset per step, as the code
// addresses of the steps would read in a listing of the program.
constexpr std::uint16_t programSegment = 0x1A2F;

constexpr std::array<std::uint16_t, stepCount> stepOffsets = {
    0x0035,  // OpenSettings
    0x004A,  // ReadFontMode
    0x005C,  // ReadTopLines
    0x006E,  // ReadLeftMargin
    0x0079,  // CloseSettings
    0x0192,  // PlaceStampBoxCursor
    0x02A4, 0x02C3, 0x02E2, 0x0301, 0x0320,  // EnterLine1..5
    0x03B8,  // SendSpacing
    0x03E1,  // SendTypeface
    0x0402, 0x040B, 0x0414, 0x041D, 0x0426,  // SendLandscape*
    0x0449,  // SendEmptyLines
    0x046E, 0x0477, 0x0480, 0x048B, 0x0494,  // SendMargin*
    0x04B0, 0x04C2, 0x04D4, 0x04E6, 0x04F8,  // SendAddress1..5
    0x050D, 0x0516, 0x051F, 0x0528, 0x0531,  // SendEject*
    0x0546, 0x054F,                          // SendReset*
};

struct Message {
  std::uint8_t code;
  std::string_view text;
};

constexpr std::array<Message, 16> messages = {{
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
}};

Step lineStep(Step first, int k) {
  return static_cast<Step>(static_cast<int>(first) + (k - 1));
}

}  // namespace

Step enterLineStep(int k) { return lineStep(Step::EnterLine1, k); }
Step sendAddressStep(int k) { return lineStep(Step::SendAddress1, k); }

ErrorAddress addressOf(Step step) {
  return {programSegment, stepOffsets[static_cast<std::size_t>(step)]};
}

std::string_view errorMessage(std::uint8_t errorCode) {
  for (const Message& m : messages) {
    if (m.code == errorCode) return m.text;
  }
  return "Unprintable error";
}

}  // namespace quimbrel
