// What every way of ending leaves behind: the terminal's modes as found,
// the cursor shown on a clean line below what the program showed (or, at
// the normal end, on the cleared screen at its top left), exit status 0,
// and nothing written to disk.

#include <csignal>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

// The program runs in a directory of its own inside the test's, so that
// the files the test needs (keys to read) stay out of it.
// What the screen shows once the terminal is given back.
enum class Left { CleanLine, Cleared, ClearedWithLegend };

struct EndingCase {
  std::string name;
  std::function<void(LaunchOptions&, const std::filesystem::path& testDirectory)> prepare;
  std::function<void(PtySession&)> drive;  // from the start to the end
  Left left = Left::CleanLine;
  friend void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }
};

void noPreparation(LaunchOptions&, const std::filesystem::path&) {}

void awaitForm(PtySession& s) {
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "the form awaiting line 1");
}

void awaitConfirmation(PtySession& s) {
  awaitForm(s);
  ProgramTest::typeAddress(s, sampleAddress);
}

void awaitAnotherEnvelope(PtySession& s) {
  awaitConfirmation(s);
  ProgramTest::press(s, "y");
  ProgramTest::waitForAnotherEnvelope(s);
}

std::function<void(PtySession&)> signalAfter(void (*reach)(PtySession&), int number) {
  return [reach, number](PtySession& s) {
    reach(s);
    ::kill(s.pid(), number);
  };
}

const EndingCase endingCases[] = {
    {"Normal", noPreparation,
     [](PtySession& s) {
       awaitAnotherEnvelope(s);
       s.type("n");
     },
     Left::Cleared},
    // The clear draws the legend again on the last row: nothing scrolls.
    {"NormalWithTheLegend", noPreparation,
     [](PtySession& s) {
       awaitForm(s);
       ProgramTest::press(s, keys::ctrl('t'));
       s.type("\r\r\r\r\r");
       s.waitUntil([&] { return showsConfirmation(s.screen()); }, "OK to Print Y/N");
       ProgramTest::press(s, "y");
       ProgramTest::waitForAnotherEnvelope(s);
       s.type("n");
     },
     Left::ClearedWithLegend},
    // The printer path lies in the program's directory: not there, and
    // not made by the attempt to open it.
    {"FatalError",
     [](LaunchOptions& options, const std::filesystem::path&) {
       options.environment["LPT1"] = (options.workingDirectory / "printer").string();
     },
     [](PtySession& s) {
       awaitConfirmation(s);
       s.type("y");
       ProgramTest::answerKeyPrompt(s);
     }},
    {"Break", noPreparation,
     [](PtySession& s) {
       awaitForm(s);
       s.type("Ada" + keys::ctrl('c'));
       ProgramTest::answerKeyPrompt(s);
     }},
    {"QuietAtTheEndOfTheKeys",
     [](LaunchOptions& options, const std::filesystem::path& testDirectory) {
       options.input = {StreamKind::File, testDirectory / "keys"};
     },
     [](PtySession&) {}},
    {"TermAtLineEntry", noPreparation, signalAfter(awaitForm, SIGTERM)},
    {"HangUpAtOkToPrint", noPreparation, signalAfter(awaitConfirmation, SIGHUP)},
    {"QuitAtAnotherEnvelope", noPreparation, signalAfter(awaitAnotherEnvelope, SIGQUIT)},
    // The printer takes no byte, so the job waits at its first one.
    {"TermWhileTheJobWaits", noPreparation,
     [](PtySession& s) {
       awaitConfirmation(s);
       s.holdPrinter();
       s.type("y");
       s.waitQuiet(std::chrono::milliseconds(300));
       ASSERT_TRUE(s.running()) << s.describe();
       ::kill(s.pid(), SIGTERM);
     }},
};

class EveryEndingTest : public ProgramTest, public ::testing::WithParamInterface<EndingCase> {
 protected:
  std::filesystem::path workingDirectory() const { return directory() / "work"; }

  std::set<std::string> filesInWorkingDirectory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(workingDirectory())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_P(EveryEndingTest, LeavesTheTerminalAsFoundAndNothingOnDisk) {
  std::filesystem::create_directory(workingDirectory());
  writeFile("work/env.dat", usualSettings);
  writeFile("keys", "Ada Example\r1 Main Street\rSpringfield\r\rUSA\r");
  LaunchOptions options = programOptions();
  options.workingDirectory = workingDirectory();
  GetParam().prepare(options, directory());

  PtySession& s = launch(options);
  GetParam().drive(s);
  expectTerminalAsFound(s, s.waitForExit());
  if (GetParam().left == Left::CleanLine) {
    expectCleanLine(s);
  } else {
    ExpectedScreen cleared(greyOnBlack);
    if (GetParam().left == Left::ClearedWithLegend) cleared.write(25, 1, greyOnBlack, legendRow());
    EXPECT_TRUE(showsScreen(s.screen(), cleared));
    EXPECT_EQ(s.screen().cursorRow(), 1);
    EXPECT_EQ(s.screen().cursorColumn(), 1);
  }
  EXPECT_EQ(filesInWorkingDirectory(), std::set<std::string>{"env.dat"});
  EXPECT_EQ(readFile("work/env.dat"), usualSettings);
}

INSTANTIATE_TEST_SUITE_P(Endings, EveryEndingTest, ::testing::ValuesIn(endingCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quimbrel::e2e
