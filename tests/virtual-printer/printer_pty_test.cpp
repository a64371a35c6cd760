// The virtual printer's pseudo-terminal, around small shell commands.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tools/virtual-printer/printer_pty.h"

namespace quimbrel::testing {
namespace {

using virtual_printer::runWithVirtualPrinter;

virtual_printer::CommandRun runShell(const std::string& script, const std::string& argument = "") {
  return runWithVirtualPrinter({"/bin/sh", "-c", script, "sh", argument});
}

TEST(PrinterPty, ReceivesEveryByteValueUnchangedAndMoreThanThePtyHolds) {
  std::string sent;
  while (sent.size() < 200000) {
    for (int byte = 0; byte < 256; ++byte) sent += static_cast<char>(byte);
  }
  const TempDir dir;
  const std::string path = dir.path() + "/bytes";
  std::ofstream(path, std::ios::binary) << sent;

  // The program insists on a character device; it writes LF as LF.
  const auto run = runShell("test -c \"$LPT1\" || exit 9; cat \"$1\" > \"$LPT1\"", path);
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_EQ(run.printerBytes.size(), sent.size());
  EXPECT_TRUE(run.printerBytes == sent);
}

TEST(PrinterPty, KeepsTheBytesOfEveryOpenWhenThePrinterIsClosedInBetween) {
  const auto run =
      runShell("printf 'first' > \"$LPT1\"; sleep 0.2; printf ' second' > \"$LPT1\"; printf ' third' > \"$LPT1\"");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.printerBytes, "first second third");
}

TEST(PrinterPty, KeepsBytesSentJustBeforeTheCommandEnds) {
  for (int i = 0; i < 20; ++i) {
    const auto run = runShell("printf 'last words' > \"$LPT1\"");
    ASSERT_EQ(run.printerBytes, "last words") << "run " << i;
  }
}

TEST(PrinterPty, GivesTheCommandsExitStatusAsAShellWould) {
  struct StatusCase {
    std::vector<std::string> command;
    int status;
  };
  const StatusCase cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, 0},
      {{"/bin/sh", "-c", "exit 7"}, 7},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + 15},
      {{"true"}, 0},  // found in PATH
      {{"quimbrel-printer-test-no-such-command"}, 127},
      {{"/dev/null"}, 126},  // there, but not a program
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.command.front());
    EXPECT_EQ(runWithVirtualPrinter(c.command).exitStatus, c.status);
  }
}

}  // namespace
}  // namespace quimbrel::testing
