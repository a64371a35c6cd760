// Starts that a careless caller or an unlucky machine makes: standard
// streams left closed, a terminal that is not the controlling one.

#include <regex>

#include <gtest/gtest.h>

#include "program_test.h"

namespace quimbrel::e2e {
namespace {

class HostileStartTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }
};

// A closed standard input is an input that has already ended: the first
// line entry finds nothing to read, on a terminal as without one.
struct ClosedStreamsCase {
  std::string name;
  bool terminal;
  StreamKind output;
  friend void PrintTo(const ClosedStreamsCase& c, std::ostream* out) { *out << c.name; }
};

const ClosedStreamsCase closedStreamsCases[] = {
    {"InputClosedOnATerminal", true, StreamKind::Terminal},
    {"InputAndOutputClosedWithoutATerminal", false, StreamKind::Closed},
};

class ClosedStreamsTest : public HostileStartTest, public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreamsTest, AClosedInputEndsTheFirstLineEntry) {
  LaunchOptions options = programOptions();
  options.controllingTerminal = GetParam().terminal;
  options.input = {StreamKind::Closed, {}};
  options.output = {GetParam().output, {}};
  PtySession& s = launch(options);
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited) << s.describe();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(s.printerBytes(), "");
  if (!s.hasTerminal()) return;
  EXPECT_NE(rowMatching(s.screen(), std::regex(reportLine("Input past end of file"))), 0) << s.describe();
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_TRUE(s.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Start, ClosedStreamsTest, ::testing::ValuesIn(closedStreamsCases),
                         [](const auto& info) { return info.param.name; });

// In a session of its own (setsid) the program has no /dev/tty, but its
// standard streams are the user's terminal: it runs there as on the
// controlling one, raw mode and Enter as CR included.
TEST_F(HostileStartTest, WithoutAControllingTerminalTheTerminalOfTheStreamsIsUsed) {
  LaunchOptions options = programOptions();
  options.terminalControls = false;
  PtySession& s = startProgram(options);
  typeAddress(s, sampleAddress);
  press(s, "y");
  waitForAnotherEnvelope(s);
  s.type("n");
  expectTerminalAsFound(s, s.waitForExit());
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

}  // namespace
}  // namespace quimbrel::e2e
