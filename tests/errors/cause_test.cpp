#include "errors/cause.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "errors/fatal_error.h"

namespace quimbrel {
namespace {

struct Named {
  const char* name;
  FatalError error;
  std::string line;
};

// The words of each kind of failure, with what the failing operation knew.
TEST(CauseLine, SaysWhatFailedOnWhatWhyAndWhatToDo) {
  const std::vector<Named> cases = {
      {"settings missing",
       FatalError(code::fileNotFound, Step::OpenSettings, Cause(Failure::SettingsMissing, "/home/ada/letters")),
       "quimbrel: env.dat not found in /home/ada/letters (the settings file: see quimbrel(1))"},
      {"LF line ends",
       FatalError(code::inputPastEnd, Step::ReadTopLines,
                  Cause(Failure::SettingsEndedAfterLineFeeds, "PROPORTIONAL310")),
       "quimbrel: env.dat ended after the text \"PROPORTIONAL310\": are its lines ended by LF alone? They must "
       "end with CR LF"},
      {"no printer",
       FatalError(code::deviceUnavailable, Step::SendSpacing,
                  Cause(Failure::PrinterMissing, "/dev/lp0", systemText(ENODEV))),
       "quimbrel: printer /dev/lp0: no such device (set LPT1 to your printer, see quimbrel(1))"},
      {"refused connection",
       FatalError(code::deviceUnavailable, Step::SendSpacing,
                  Cause(Failure::PrinterOpen, "socket://127.0.0.1:1", systemText(ECONNREFUSED))),
       "quimbrel: printer socket://127.0.0.1:1: connection refused"},
      {"printer denied",
       FatalError(code::deviceUnavailable, Step::SendSpacing,
                  Cause(Failure::PrinterDenied, "/dev/usb/lp0", systemText(EACCES))),
       "quimbrel: printer /dev/usb/lp0: permission denied: is your user in the lp group?"},
      {"terminal too small",
       FatalError(code::illegalFunctionCall, Step::PlaceStampBoxCursor, Cause(Failure::TerminalTooSmall, "80x20")),
       "quimbrel: the terminal is 80x20: too small for the form, which needs 80 columns and 24 rows"},
      // Without words of its own: the step's subject and the report's message.
      {"no cause at a print step", FatalError(code::outOfPaper, Step::SendAddress3),
       "quimbrel: the printer: out of paper"},
      {"no cause at the open", FatalError(code::pathFileAccessError, Step::OpenSettings),
       "quimbrel: env.dat: path/File access error"},
      {"no cause at line entry", FatalError(code::inputPastEnd, Step::EnterLine4),
       "quimbrel: standard input: input past end of file"},
      {"no cause at the stamp box", FatalError(code::illegalFunctionCall, Step::PlaceStampBoxCursor),
       "quimbrel: the terminal: illegal function call"},
  };
  for (const Named& c : cases) EXPECT_EQ(causeLine(c.error), c.line) << c.name;
}

// What comes from outside cannot drive the terminal: control bytes, bytes
// above 127 and the backslash are shown as escapes, and a long subject is
// cut; a reason is whole, as a loader's words with a long path would be.
TEST(CauseLine, ShowsOutsideBytesEscapedAndCut) {
  const FatalError escapes(code::overflow, Step::ReadTopLines,
                           Cause(Failure::SettingsNumberTooLarge, "1E\x1b[2J\x9B\\9"));
  EXPECT_EQ(causeLine(escapes), "quimbrel: env.dat: the number \"1E\\x1B[2J\\x9B\\x5C9\" is too large");
  const FatalError longText(code::inputPastEnd, Step::ReadTopLines,
                            Cause(Failure::SettingsEnded, std::string(200, 'A')));
  const std::string line = causeLine(longText);
  EXPECT_NE(line.find("\"" + std::string(80, 'A') + "...\""), std::string::npos) << line;
  const std::string loader =
      "cannot load the PDF module: /" + std::string(300, 'd') + "/libquimbrel-pdf.so: cannot open";
  const FatalError longReason(code::deviceIoError, Step::SendResetE, Cause(Failure::PdfNotMade, "cups:office", loader));
  EXPECT_EQ(causeLine(longReason), "quimbrel: printer cups:office takes PDF, and the envelope could not be made one (" +
                                       loader + "); nothing was sent");
}

TEST(SystemText, StandsMidSentence) {
  EXPECT_EQ(systemText(EACCES), "permission denied");
  EXPECT_EQ(systemText(EIO), "input/output error");
  EXPECT_EQ(midSentence("EOF reached"), "EOF reached");
  EXPECT_EQ(midSentence("Name or service not known"), "name or service not known");
}

}  // namespace
}  // namespace quimbrel
