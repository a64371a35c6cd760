#pragma once
// The one failure value of the program, its steps and its message table.

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "errors/cause.h"

namespace quimbrel {

// Every operation that can fail is one of these steps; each has its own
// offset in the report, so a report names the step that failed.
enum class Step : std::uint8_t {
  OpenSettings,
  ReadFontMode,
  ReadTopLines,
  ReadLeftMargin,
  CloseSettings,
  PlaceStampBoxCursor,
  // clang-format off
  EnterLine1, EnterLine2, EnterLine3, EnterLine4, EnterLine5,
  SendSpacing,
  SendTypeface,
  SendLandscapeEsc, SendLandscapeAmpersand, SendLandscapeL, SendLandscape1, SendLandscapeO,
  SendEmptyLines,
  SendMarginEsc, SendMarginAmpersand, SendMarginA, SendMarginNumber, SendMarginL,
  SendAddress1, SendAddress2, SendAddress3, SendAddress4, SendAddress5,
  SendEjectEsc, SendEjectAmpersand, SendEjectL, SendEject0, SendEjectH,
  SendResetEsc, SendResetE,
  // clang-format on
};
inline constexpr int stepCount = static_cast<int>(Step::SendResetE) + 1;

// Line k (1 to 5) of the address, as an entry step and as a print step.
Step enterLineStep(int k);
Step sendAddressStep(int k);

struct ErrorAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};
ErrorAddress addressOf(Step step);

// Error codes this program raises, by their message.
namespace code {
inline constexpr std::uint8_t illegalFunctionCall = 5;
inline constexpr std::uint8_t overflow = 6;
inline constexpr std::uint8_t typeMismatch = 13;
inline constexpr std::uint8_t outOfStringSpace = 14;
inline constexpr std::uint8_t deviceTimeout = 24;
inline constexpr std::uint8_t deviceFault = 25;
inline constexpr std::uint8_t outOfPaper = 27;
inline constexpr std::uint8_t fileNotFound = 53;
inline constexpr std::uint8_t deviceIoError = 57;
inline constexpr std::uint8_t inputPastEnd = 62;
inline constexpr std::uint8_t deviceUnavailable = 68;
inline constexpr std::uint8_t permissionDenied = 70;
inline constexpr std::uint8_t diskNotReady = 71;
inline constexpr std::uint8_t diskMediaError = 72;
inline constexpr std::uint8_t pathFileAccessError = 75;
inline constexpr std::uint8_t pathNotFound = 76;
}  // namespace code

// "Unprintable error" for a code without a message of its own.
std::string_view errorMessage(std::uint8_t code);

// Raised by any failing operation; only main catches it. The code and the
// step make the report; the cause, where the failing operation knows one,
// only adds the line on standard error.
struct FatalError : std::exception {
  FatalError(std::uint8_t code, Step step, std::optional<Cause> cause = std::nullopt)
      : code(code), step(step), cause(std::move(cause)) {}
  const char* what() const noexcept override { return "fatal error"; }
  std::uint8_t code;
  Step step;
  std::optional<Cause> cause;
};

}  // namespace quimbrel
