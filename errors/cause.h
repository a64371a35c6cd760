#pragma once
// Why a fatal error happened, in words for the user. The report on
// standard output keeps to its code and step; this is the one line on
// standard error that follows it once the terminal is given back: what
// failed, on what, why, and what to do where that helps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quimbrel {

struct FatalError;

// Each failure the program can name; cause.cpp holds the words of each.
enum class Failure : std::uint8_t {
  NoCurrentDirectory,
  SettingsMissing,
  SettingsPathNotFound,
  SettingsDenied,
  SettingsIsFolder,
  SettingsNotAFile,
  SettingsLocked,
  SettingsOpen,
  SettingsRead,
  SettingsClose,
  SettingsEmpty,
  SettingsEnded,
  SettingsEndedAfterLineFeeds,
  SettingsNumberTooLarge,
  SettingsTypeMark,
  SettingsTextTooLong,
  SettingsNoMemory,
  TerminalTooSmall,
  InputEnded,
  LineNoMemory,
  PrinterMissing,
  PrinterDenied,
  PrinterNotADevice,
  PrinterIsOwnTerminal,
  PrinterRawMode,
  PrinterOpen,
  PrinterAddress,
  PrinterNotReady,
  PrinterOutOfPaper,
  PrinterOffLine,
  PrinterWriteFault,
  PrinterWrite,
  PrinterNameLookup,
  PrinterUnacknowledged,
  PrinterConnectionLost,
  PrintSystemRefused,
  PrintSystemNoAnswer,
  PrintSystemLogin,
  PrintJobCancelled,
  PrintSystemNoFormat,
  PrintSystemNoEnvelope,
  PdfNotMade,
  RasterNotMade,
};
inline constexpr std::size_t failureCount = static_cast<std::size_t>(Failure::RasterNotMade) + 1;

struct Cause {
  explicit Cause(Failure failure, std::string subject = {}, std::string reason = {})
      : failure(failure), subject(std::move(subject)), reason(std::move(reason)) {}
  Failure failure;
  std::string subject;  // on what: a folder, a printer, the text read
  std::string reason;   // why, in the system's own words, where it gave any
};

// The system's text for an errno value, as it would stand mid-sentence:
// "Permission denied" becomes "permission denied".
std::string systemText(int errorNumber);
// The same for a text the system gave in another way (a name lookup).
std::string midSentence(std::string text);

// A text from outside (a file's bytes, a variable of the environment) as
// it may stand in a line for the user's terminal: its control and
// non-ASCII bytes and the backslash as \xHH, cut after `longest` bytes.
std::string shownSafely(std::string_view text, std::size_t longest = 80);

// The line for standard error, without its line end: "quimbrel: " and the
// words of the cause; without a cause, the failing step's subject and the
// report's message.
std::string causeLine(const FatalError& error);

}  // namespace quimbrel
