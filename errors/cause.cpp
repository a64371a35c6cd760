#include "errors/cause.h"

#include <cstdio>
#include <cstring>

#include "errors/enum_table.h"
#include "errors/fatal_error.h"

namespace quimbrel {
namespace {

// {on} is the subject, {why} the reason. A subject comes from outside (a
// folder name, the bytes of env.dat, LPT1), so it is shown with its
// control and non-ASCII bytes escaped: nothing read from a file may reach
// the terminal as a command.
struct Words {
  Failure failure;
  std::string_view text;
};

// One row for each failure, in their order.
constexpr Words causeWords[] = {
    {Failure::NoCurrentDirectory, "cannot tell the current folder: {why}"},
    {Failure::SettingsMissing, "env.dat not found in {on} (the settings file: see quimbrel(1))"},
    {Failure::SettingsPathNotFound, "env.dat in {on}: {why} (the settings file: see quimbrel(1))"},
    {Failure::SettingsDenied, "env.dat in {on}: {why}: the settings file must be readable by your user"},
    {Failure::SettingsIsFolder, "env.dat in {on} is a folder: the settings file must be a file"},
    {Failure::SettingsNotAFile, "env.dat in {on} is a FIFO, a device or a socket: the settings file must be a file"},
    {Failure::SettingsLocked, "env.dat in {on} is locked by another program: try again when it has done"},
    {Failure::SettingsOpen, "cannot open env.dat in {on}: {why}"},
    {Failure::SettingsRead, "cannot read env.dat in {on}: {why}"},
    {Failure::SettingsClose, "cannot close env.dat in {on}: {why}"},
    {Failure::SettingsEmpty, "env.dat is empty: it must hold a font mode and two numbers (see quimbrel(1))"},
    {Failure::SettingsEnded,
     "env.dat ended after the text \"{on}\": it must hold a font mode and two numbers, separated by commas "
     "or CR LF (see quimbrel(1))"},
    {Failure::SettingsEndedAfterLineFeeds,
     "env.dat ended after the text \"{on}\": are its lines ended by LF alone? They must end with CR LF"},
    {Failure::SettingsNumberTooLarge, "env.dat: the number \"{on}\" is too large"},
    {Failure::SettingsTypeMark,
     "env.dat: the number \"{on}\" does not fit its type mark (% takes a whole number from -32768 to 32767, "
     "& one from -2147483648 to 2147483647)"},
    {Failure::SettingsTextTooLong, "env.dat: the font mode is longer than 32767 characters"},
    {Failure::SettingsNoMemory, "env.dat: not enough memory left to read its settings"},
    {Failure::TerminalTooSmall, "the terminal is {on}: too small for the form, which needs 80 columns and 24 rows"},
    {Failure::InputEnded,
     "standard input ended during the address: it must give five lines, each ended by CR, and the answers"},
    {Failure::LineNoMemory, "not enough memory left for the address line typed"},
    {Failure::PrinterMissing, "printer {on}: {why} (set LPT1 to your printer, see quimbrel(1))"},
    {Failure::PrinterDenied, "printer {on}: {why}: is your user in the lp group?"},
    {Failure::PrinterNotADevice, "printer {on} is not a character device (set LPT1 to your printer, see quimbrel(1))"},
    {Failure::PrinterIsOwnTerminal,
     "printer {on} is this program's own terminal, which would show the envelope's bytes instead of printing "
     "them (set LPT1 to your printer, see quimbrel(1))"},
    {Failure::PrinterRawMode, "printer {on}: cannot pass bytes to it unchanged: {why}"},
    {Failure::PrinterOpen, "printer {on}: {why}"},
    {Failure::PrinterAddress,
     "printer {on}: not a network printer's address (socket://HOST or socket://HOST:PORT, see quimbrel(1))"},
    {Failure::PrinterNotReady, "printer {on} did not take a byte in time: is it switched on and on line?"},
    {Failure::PrinterOutOfPaper, "printer {on} is out of paper"},
    {Failure::PrinterOffLine, "printer {on} is off line or switched off"},
    {Failure::PrinterWriteFault, "printer {on} reports a fault: see its panel"},
    {Failure::PrinterWrite, "printer {on}: {why}"},
    {Failure::PrinterNameLookup, "printer {on}: the name look-up had no answer in time: is a name server reachable?"},
    {Failure::PrinterUnacknowledged,
     "printer {on} did not confirm the last {why} bytes of the envelope in time: is it switched on and on line?"},
    {Failure::PrinterConnectionLost,
     "printer {on} broke the connection ({why}): the envelope may not have printed whole"},
    {Failure::PrintSystemRefused, "printer {on}: the print system says \"{why}\"; nothing was sent"},
    {Failure::PrintSystemNoAnswer, "printer {on}: no answer from the print system in time ({why})"},
    {Failure::PrintSystemLogin,
     "printer {on} asks for a login, which this program never gives (\"{why}\"): ask the administrator for a "
     "queue of the local print server that prints to it, and set LPT1=cups:QUEUE"},
    {Failure::PrintJobCancelled,
     "printer {on}: the print system says \"{why}\"; the envelope's unfinished job is cancelled wherever the "
     "print system still answers, so that none of it prints"},
    {Failure::PrintSystemNoFormat,
     "printer {on} takes none of the formats the envelope can go in (PCL, PDF, PWG raster): it lists {why}; "
     "nothing was sent"},
    {Failure::PrintSystemNoEnvelope,
     "printer {on} lists no envelope size of 4.125 x 9.5 in (COM-10, na_number-10_4.125x9.5in) and no custom size "
     "that holds one, and the envelope is not to be shrunk onto another sheet; nothing was sent. Add the size with "
     "a queue whose driver has it (lpadmin -p QUEUE -v URI -m MODEL, lpinfo -m lists the models) and LPT1=cups:QUEUE"},
    {Failure::PdfNotMade, "printer {on} takes PDF, and the envelope could not be made one ({why}); nothing was sent"},
    {Failure::RasterNotMade,
     "printer {on} takes PWG raster, and the envelope could not be drawn as one ({why}); nothing was sent"},
};
static_assert(oneRowPerValueInOrder(causeWords, &Words::failure, failureCount));

// A reason is kept whole up to the longest a system's words can be (a
// loader's, with a path), so that the line still says why.
constexpr std::size_t longestReason = 4096;

void replace(std::string& text, std::string_view mark, const std::string& by) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), by);
}

std::string wordsOf(const Cause& cause) {
  std::string text(causeWords[static_cast<std::size_t>(cause.failure)].text);
  replace(text, "{on}", shownSafely(cause.subject));
  replace(text, "{why}", shownSafely(cause.reason, longestReason));
  return text;
}

// What a step works on, for a failure that came without words of its own.
std::string_view subjectOf(Step step) {
  if (step <= Step::CloseSettings) return "env.dat";
  if (step == Step::PlaceStampBoxCursor) return "the terminal";
  if (step <= Step::EnterLine5) return "standard input";
  return "the printer";
}

}  // namespace

std::string shownSafely(std::string_view outside, std::size_t longest) {
  std::string text;
  for (const char c : outside.substr(0, longest)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      text += hex;
    }
  }
  if (outside.size() > longest) text += "...";
  return text;
}

std::string midSentence(std::string text) {
  // Only a capital followed by a small letter: "EOF" or "I/O" stay as they are.
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] + ('a' - 'A'));
  }
  return text;
}

std::string systemText(int errorNumber) { return midSentence(std::strerror(errorNumber)); }

std::string causeLine(const FatalError& error) {
  if (error.cause) return "quimbrel: " + wordsOf(*error.cause);
  return "quimbrel: " + std::string(subjectOf(error.step)) + ": " + midSentence(std::string(errorMessage(error.code)));
}

}  // namespace quimbrel
