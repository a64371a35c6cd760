// Signals from outside while the program runs: an interrupt at a yes/no
// prompt, a resized or overdrawn window, a stop and a continue, and a
// termination while a job waits for the printer.

#include <csignal>

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

class SignalTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  // The form with "Ada" typed on line 1, the cursor after it.
  PtySession& startTyping() {
    PtySession& s = startProgram();
    press(s, "Ada");
    return s;
  }

  static ExpectedScreen formWithAda() {
    ExpectedScreen expected = freshForm();
    expected.write(12, 34, blackOnGrey, "Ada");
    return expected;
  }

  static void expectFormWithAda(const PtySession& s) {
    EXPECT_TRUE(showsScreen(s.screen(), formWithAda()));
    EXPECT_TRUE(s.screen().cursorVisible());
    EXPECT_EQ(s.screen().cursorRow(), 12);
    EXPECT_EQ(s.screen().cursorColumn(), 37);
    EXPECT_EQ(s.screen().cursorShape(), ShownCursor::Underline);
  }

  // The entry goes on where it was: the rest of the address, Y, and the
  // job of the whole of it.
  static void expectEntryGoesOn(PtySession& s) {
    s.type(" Example\r1 Main Street\rSpringfield\r\rUSA\r");
    s.waitUntil([&] { return showsConfirmation(s.screen()); }, "OK to Print Y/N");
    press(s, "y");
    waitForAnotherEnvelope(s);
    EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
  }
};

// Ctrl-Break ends only line entry: at a yes/no prompt it is no answer.
TEST_F(SignalTest, AnInterruptAtAYesNoPromptChangesNothing) {
  PtySession& s = startProgram();
  typeAddress(s, sampleAddress);
  for (const char* prompt : {"OK to Print", "Another Envelope"}) {
    const ScreenSnapshot before = s.screen().snapshot();
    ::kill(s.pid(), SIGINT);
    s.waitQuiet();
    EXPECT_TRUE(s.screen().snapshot() == before) << prompt << ":\n" << s.describe();
    ASSERT_TRUE(s.running()) << prompt;
    press(s, "y");
    if (std::string_view(prompt) == "OK to Print") waitForAnotherEnvelope(s);
  }
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "a fresh form");
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

// What another program drew over the window goes when the window tells
// of a change: every cell is drawn again, not only those the program
// changed itself, and the entry goes on.
struct RepaintCase {
  std::string name;
  void (*disturb)(PtySession&);
  friend void PrintTo(const RepaintCase& c, std::ostream* out) { *out << c.name; }
};

const std::string overdrawn = "\x1b[0m\x1b[H\x1b[2J$ garbage\x1b[10;10H\x1b[7mmore";

const RepaintCase repaintCases[] = {
    {"WindowChangeAtTheSameSize",
     [](PtySession& s) {
       s.drawOverScreen(overdrawn);
       ::kill(s.pid(), SIGWINCH);
     }},
    {"ResizedLargerAndBack",
     [](PtySession& s) {
       s.resize(30, 100);
       s.waitQuiet();
       s.drawOverScreen(overdrawn);
       s.resize(25, 80);
     }},
};

class RepaintTest : public SignalTest, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(RepaintTest, TheWholeFormIsDrawnAgainAtOnce) {
  PtySession& s = startTyping();
  GetParam().disturb(s);
  s.waitQuiet();
  expectFormWithAda(s);
  expectEntryGoesOn(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, RepaintTest, ::testing::ValuesIn(repaintCases),
                         [](const auto& info) { return info.param.name; });

// While stopped the terminal is the shell's, modes and cursor as found, the
// cursor on a clean line under the form; after the continue the program takes it back and draws over whatever
// the shell left.
TEST_F(SignalTest, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  PtySession& s = startTyping();
  ::kill(s.pid(), SIGTSTP);
  s.waitFor([&] { return s.stopped(); }, "the program to stop");
  s.waitQuiet();
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_TRUE(s.screen().cursorVisible());
  EXPECT_EQ(s.screen().cursorShape(), ShownCursor::Block);  // the emulator's shape at the start
  expectCleanLine(s);
  EXPECT_EQ(s.screen().cursorRow(), 24);

  s.drawOverScreen("\x1b[0m\x1b[H\x1b[2J$ fg\r\n");
  ::kill(s.pid(), SIGCONT);
  s.waitFor([&] { return !s.stopped(); }, "the program to go on");
  s.waitQuiet();
  const termios modes = s.modesNow();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0U) << modeDifferences(s.modesAtStart(), modes);
  expectFormWithAda(s);
  expectEntryGoesOn(s);
}

// Nothing of a job that waits for the printer is sent once the program has
// ended, not even when the printer would take it.
TEST_F(SignalTest, TerminationWhileAJobWaitsSendsNothingLater) {
  PtySession& s = startProgram();
  typeAddress(s, sampleAddress);
  s.holdPrinter();
  press(s, "y");
  ASSERT_TRUE(s.running());
  ::kill(s.pid(), SIGTERM);
  expectTerminalAsFound(s, s.waitForExit());
  s.releasePrinter();
  EXPECT_EQ(s.printerBytes(), "");
}

}  // namespace
}  // namespace quimbrel::e2e
