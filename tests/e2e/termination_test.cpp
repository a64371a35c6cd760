// Termination from outside at every point where the program waits: each
// of SIGTERM, SIGHUP and SIGQUIT ends it quietly with status 0, the
// terminal and the printer line in their modes as found and nothing more
// sent to the printer. A crash gives both back as well.

#include <csignal>
#include <filesystem>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "program_test.h"

namespace quimbrel::e2e {
namespace {

class TerminationTest : public ProgramTest {
 public:
  // The points where the program waits, each reached from its start.
  PtySession& lineEntry() { return startProgram(options()); }
  PtySession& yesNoPrompt() {
    PtySession& s = lineEntry();
    typeAddress(s, sampleAddress);
    return s;
  }
  PtySession& printerWait() {
    PtySession& s = yesNoPrompt();
    s.holdPrinter();
    press(s, "y");
    return s;
  }
  PtySession& stalledTerminal() {
    PtySession& s = lineEntry();
    s.stallTerminal();
    return s;
  }
  // Right after the report: the brief pause before the wait for a key.
  PtySession& keyPromptPause() {
    std::filesystem::remove(directory() / "env.dat");
    PtySession& s = launch(options());
    s.waitFor([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
    return s;
  }
  PtySession& keyPrompt() {
    PtySession& s = keyPromptPause();
    s.waitQuiet(300ms);  // the pause is over: the prompt waits for a key
    return s;
  }

 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  // The printer line as a console or a serial terminal leaves it, so that
  // its modes given back show.
  LaunchOptions options() const {
    LaunchOptions options = programOptions();
    options.printerLineRaw = false;
    return options;
  }
};

struct BlockingPoint {
  const char* name;
  PtySession& (TerminationTest::*reach)();
  friend void PrintTo(const BlockingPoint& p, std::ostream* out) { *out << p.name; }
};

const BlockingPoint blockingPoints[] = {
    {"LineEntry", &TerminationTest::lineEntry},           {"YesNoPrompt", &TerminationTest::yesNoPrompt},
    {"PrinterWait", &TerminationTest::printerWait},       {"StalledTerminal", &TerminationTest::stalledTerminal},
    {"KeyPromptPause", &TerminationTest::keyPromptPause}, {"KeyPrompt", &TerminationTest::keyPrompt},
};

struct TerminationSignal {
  const char* name;
  int number;
  friend void PrintTo(const TerminationSignal& t, std::ostream* out) { *out << t.name; }
};

const TerminationSignal terminationSignals[] = {{"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Quit", SIGQUIT}};

using TerminationCase = std::tuple<BlockingPoint, TerminationSignal>;

class TerminationTableTest : public TerminationTest, public ::testing::WithParamInterface<TerminationCase> {};

TEST_P(TerminationTableTest, EndsQuietlyWithTheLinesAsFound) {
  const auto& [point, signal] = GetParam();
  PtySession& s = (this->*point.reach)();
  ASSERT_TRUE(s.running());
  const std::string printedBefore = s.printerBytes();
  ::kill(s.pid(), signal.number);
  // Far above the tenth of a second it takes, so a loaded machine cannot
  // fail it; bench/ measures the time itself.
  const ExitStatus status = s.waitForExit(3s);
  EXPECT_TRUE(status.exited) << "signal " << status.signal << "\n" << s.describe();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_EQ(modeDifferences(s.printerModesAtStart(), s.printerModesNow()), "");
  s.releasePrinter();
  EXPECT_EQ(printable(s.printerBytes()), printable(printedBefore)) << "nothing more sent";
  if (std::string_view(point.name).find("KeyPrompt") == std::string_view::npos) {
    EXPECT_FALSE(showsKeyPrompt(s.screen())) << "no report, no key prompt\n" << s.describe();
  }
}

INSTANTIATE_TEST_SUITE_P(Termination, TerminationTableTest,
                         ::testing::Combine(::testing::ValuesIn(blockingPoints),
                                            ::testing::ValuesIn(terminationSignals)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A terminal line as the printer (a console, a serial line): raw while the
// job goes out, so that CR LF arrives unchanged, and its modes as found
// once the program has ended.
TEST_F(TerminationTest, ATerminalLineAsThePrinterGetsItsModesBack) {
  PtySession& s = yesNoPrompt();
  press(s, "y");
  waitForAnotherEnvelope(s);
  s.type("n");
  expectTerminalAsFound(s, s.waitForExit());
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
  EXPECT_EQ(modeDifferences(s.printerModesAtStart(), s.printerModesNow()), "");
}

// Ctrl-Break outside line entry is discarded like a key: the repaint that
// waits for the terminal, and the job that waits for the printer, go on
// once they can.
TEST_F(TerminationTest, AnInterruptWhileAWriteWaitsIsDiscarded) {
  PtySession& s = yesNoPrompt();
  s.stallTerminal();
  ::kill(s.pid(), SIGINT);
  s.resumeReadingTerminal();
  s.waitUntil([&] { return showsConfirmation(s.screen()); }, "the prompt drawn again");
  ASSERT_TRUE(s.running());

  s.holdPrinter();
  press(s, "y");
  ::kill(s.pid(), SIGINT);
  s.releasePrinter();
  waitForAnotherEnvelope(s);
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
  s.type("n");
  expectTerminalAsFound(s, s.waitForExit());
}

// A Ctrl-Break that comes while "*Break*" is being shown, or in the pause
// after the key prompt, is one of the keys typed so far: it does not
// dismiss the prompt.
TEST_F(TerminationTest, AnInterruptJustAfterABreakLeavesTheKeyPromptWaiting) {
  PtySession& s = lineEntry();
  s.type("Ada\x03");
  std::this_thread::sleep_for(80ms);
  ::kill(s.pid(), SIGINT);
  answerKeyPrompt(s);
  expectTerminalAsFound(s, s.waitForExit());
}

// A crash (a fault, an abort) still hands both lines back before the
// signal ends the program; a sanitizer build reports the fault and exits
// by itself.
class CrashTest : public TerminationTest, public ::testing::WithParamInterface<TerminationSignal> {};

TEST_P(CrashTest, GivesTheTerminalAndThePrinterLineBack) {
  PtySession& s = printerWait();
  ::kill(s.pid(), GetParam().number);
  const ExitStatus status = s.waitForExit(10s);
  EXPECT_FALSE(status.exited && status.code == 0) << s.describe();
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_EQ(modeDifferences(s.printerModesAtStart(), s.printerModesNow()), "");
  EXPECT_TRUE(s.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Termination, CrashTest,
                         ::testing::Values(TerminationSignal{"Segv", SIGSEGV}, TerminationSignal{"Bus", SIGBUS},
                                           TerminationSignal{"Abort", SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quimbrel::e2e
