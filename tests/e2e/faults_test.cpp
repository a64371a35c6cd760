// The fatal error report on a real terminal: a printer that is not there,
// one that may not be opened, one out of paper, one that goes away or
// refuses a write in the middle of a job, each reported under the form;
// and the key prompt that keys typed ahead do not answer.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

// Where the sample job is cut: the printer takes the bytes before these,
// and the first of these fails.
std::size_t bytesBefore(std::string_view bytes) { return sampleJob.find(bytes); }

// What the session's own printer line does when LPT1 names it.
enum class Line {
  HangsUp,          // after `taken` bytes
  RefusesTheWrite,  // of the byte after `taken`, with `error`
  MayNotBeOpened,   // its mode gives nobody access
  Busy,             // another program holds it for exclusive use
};

struct PrinterFault {
  std::string name;
  std::string printer;  // LPT1; empty: the session's own line; "unset": no LPT1 at all
  std::size_t taken;
  std::string message;
  std::string cause;  // on standard error, as a pattern
  Line line = Line::HangsUp;
  int error = 0;
  friend void PrintTo(const PrinterFault& c, std::ostream* out) { *out << c.name; }
};

const std::string setLpt1 = " \\(set LPT1 to your printer, see quimbrel\\(1\\)\\)";
const std::string ownTerminal =
    " is this program's own terminal, which would show the envelope's bytes instead of printing them" + setLpt1;
const std::string sessionLine = "printer /dev/pts/[0-9]+: ";
const std::string hungUp = sessionLine + "input/output error";

const PrinterFault printerFaults[] = {
    {"NothingAtThePath", "no-printer", 0, "Device unavailable",
     "printer /.*/no-printer: no such file or directory" + setLpt1},
    {"ARegularFile", "printer.txt", 0, "Device unavailable",
     "printer /.*/printer.txt is not a character device" + setLpt1},
    // The program's own terminal under any of its names would show the
    // job instead of printing it.
    {"TheControllingTerminal", "/dev/tty", 0, "Device unavailable", "printer /dev/tty" + ownTerminal},
    {"TheTerminalOfStandardOutput", "/dev/stdout", 0, "Device unavailable", "printer /dev/stdout" + ownTerminal},
    {"OutOfPaper", "/dev/full", 0, "Out of paper", "printer /dev/full is out of paper"},
    {"HungUpAtTheFirstByte", "", 0, "Device I/O error", hungUp},
    {"HungUpInAddressLine2", "", bytesBefore("Main Street"), "Device I/O error", hungUp},
    {"HungUpBeforeTheEject", "", bytesBefore(ejectPage), "Device I/O error", hungUp},
    // Every refusal of the open leaves the printer unavailable, the
    // everyday one (a user outside the printer's group) included.
    {"MayNotBeOpened", "", 0, "Device unavailable", sessionLine + "permission denied: is your user in the lp group\\?",
     Line::MayNotBeOpened},
    {"Busy", "", 0, "Device unavailable", sessionLine + "device or resource busy", Line::Busy},
    {"NoParallelPort", "unset", 0, "Device unavailable",
     "printer /dev/lp0: no such (file or directory|device|device or address)" + setLpt1},
    {"ConnectionRefused", "socket://127.0.0.1:1", 0, "Device unavailable",
     "printer socket://127\\.0\\.0\\.1:1: connection refused"},
    // Write protection and a write not permitted are the printer's
    // "Permission denied", wherever in the job they come.
    {"WriteProtectedAtTheFirstByte", "", 0, "Permission denied", sessionLine + "read-only file system",
     Line::RefusesTheWrite, EROFS},
    {"WriteDeniedInAddressLine2", "", bytesBefore("Main Street"), "Permission denied",
     sessionLine + "permission denied", Line::RefusesTheWrite, EACCES},
    {"WriteNotPermittedBeforeTheEject", "", bytesBefore(ejectPage), "Permission denied",
     sessionLine + "operation not permitted", Line::RefusesTheWrite, EPERM},
};

class PrinterFaultRun : public ProgramTest {
 protected:
  void SetUp() override {
    writeFile("env.dat", usualSettings);
    writeFile("printer.txt", "");
  }

  // Started with the printer of `fault`, the address typed, Y pressed, the
  // report awaited; returns its row's text.
  std::string failPrint(const PrinterFault& fault) {
    LaunchOptions options = programOptions();
    if (fault.printer == "unset") {
      options.environment["LPT1"] = std::nullopt;
    } else if (!fault.printer.empty()) {
      const bool asItIs = fault.printer.starts_with('/') || fault.printer.starts_with("socket:");
      options.environment["LPT1"] = asItIs ? fault.printer : (directory() / fault.printer).string();
    }
    options.asOrdinaryUser = fault.line == Line::MayNotBeOpened || fault.line == Line::Busy;
    PtySession& s = startProgram(options);
    typeAddress(s, sampleAddress);
    if (fault.line == Line::MayNotBeOpened) s.denyPrinterAccess();
    if (fault.line == Line::Busy) s.holdPrinterExclusively();
    if (fault.line == Line::RefusesTheWrite) {
      s.refusePrinterWriteAfter(fault.taken, fault.error, "y");
    } else if (fault.line == Line::HangsUp && fault.printer.empty()) {
      s.hangUpPrinterAfter(fault.taken, "y");
    } else {
      s.type("y");
    }
    s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
    return s.screen().rowText(20);
  }
};

class PrinterFaultTest : public PrinterFaultRun, public ::testing::WithParamInterface<PrinterFault> {};

// The report comes through the console at the cursor, which stood at
// column 1 of row 19 after "OK to Print Y/N": CR LF, the line on row 20,
// CR LF, CR LF and the prompt on row 22, all in the colours in force; the
// rest of the form stays as it was. After the key the cause follows on the
// line below the form.
TEST_P(PrinterFaultTest, TheFormStaysAndTheReportComesUnderIt) {
  const PrinterFault& fault = GetParam();
  // A machine with a parallel port would print on it.
  if (fault.printer == "unset" && std::filesystem::exists("/dev/lp0")) GTEST_SKIP() << "/dev/lp0 is there";
  const std::string reportRow = failPrint(fault);
  PtySession& s = session();
  std::smatch report;
  ASSERT_TRUE(std::regex_search(reportRow, report, std::regex("^" + reportLine(fault.message)))) << s.describe();

  ExpectedScreen expected = freshForm();
  writeAddress(expected, sampleAddress);
  writeConfirmation(expected);
  expected.write(20, 1, blackOnGrey, report.str());
  expected.write(22, 1, blackOnGrey, keyPrompt);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  EXPECT_FALSE(s.screen().cursorVisible());

  // The bytes before the failing one and nothing after it: no eject, no reset.
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob.substr(0, fault.taken)));
  EXPECT_EQ(readFile("printer.txt"), "");
  expectEndAfterKey(s);
  expectCauseBelow(s, instructionLine, causePattern(fault.cause));
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterFaultTest, ::testing::ValuesIn(printerFaults),
                         [](const auto& info) { return info.param.name; });

// The address names the step that failed: whatever fails at the first
// byte fails in the spacing command, and a later step has an offset of its
// own in the same segment.
class FailingStepTest : public PrinterFaultRun {};

TEST_F(FailingStepTest, TheAddressNamesIt) {
  const auto addressOf = [this](const PrinterFault& fault) {
    const std::string row = failPrint(fault);
    std::smatch address;
    const bool found = std::regex_search(row, address, std::regex("at address ([0-9A-F]{4}):([0-9A-F]{4})"));
    EXPECT_TRUE(found) << fault.name << ": " << row;
    return found ? std::pair{address.str(1), address.str(2)} : std::pair<std::string, std::string>{};
  };
  // By name: the table grows.
  const auto faultNamed = [](std::string_view name) {
    const auto found = std::find_if(std::begin(printerFaults), std::end(printerFaults),
                                    [name](const PrinterFault& fault) { return fault.name == name; });
    if (found == std::end(printerFaults)) throw std::logic_error("no printer fault " + std::string(name));
    return *found;
  };
  const auto spacingCommand = addressOf(faultNamed("NothingAtThePath"));
  for (const char* sameStep : {"ARegularFile", "OutOfPaper", "HungUpAtTheFirstByte"}) {
    EXPECT_EQ(addressOf(faultNamed(sameStep)), spacingCommand) << sameStep;
  }
  const auto addressLine2 = addressOf(faultNamed("HungUpInAddressLine2"));
  const auto eject = addressOf(faultNamed("HungUpBeforeTheEject"));
  EXPECT_EQ(addressLine2.first, spacingCommand.first);
  EXPECT_EQ(eject.first, spacingCommand.first);
  EXPECT_NE(addressLine2.second, spacingCommand.second);
  EXPECT_NE(eject.second, spacingCommand.second);
  EXPECT_NE(eject.second, addressLine2.second);
}

class ReportTest : public ProgramTest {};

// Keys typed as soon as the terminal is the program's, while the report
// is still to come, are gone by the time the prompt waits.
TEST_F(ReportTest, KeysTypedBeforeTheKeyPromptDoNotAnswerIt) {
  PtySession& s = launch(programOptions());
  s.waitFor([&] { return (s.modesNow().c_lflag & ICANON) == 0; }, "raw mode");
  s.type("x\r" + std::string(keys::up) + " ");
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
  EXPECT_TRUE(std::regex_match(s.screen().rowText(2), std::regex(reportLine("File not found") + " *"))) << s.describe();
  expectEndAfterKey(s);
}

}  // namespace
}  // namespace quimbrel::e2e
