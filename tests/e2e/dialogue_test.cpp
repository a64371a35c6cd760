// The dialogue after the fifth line on a real terminal and printer line:
// the job as the printer receives it, "Another Envelope Y/N", a second
// envelope, and the normal end.

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

struct JobCase {
  std::string name;
  std::string settings;
  std::string job;  // of sampleAddress
  friend void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }
};

const JobCase jobCases[] = {
    {"ThreeLines", std::string(usualSettings), sampleJob},
    {"OneLine", "PROPORTIONAL,3,10", sampleJob},
    {"FixedFont", "courier\r\n2.5\r\n-4\r\n",
     jobBytes({.proportional = false, .emptyLines = 2, .marginText = marginMinusFour, .lines = sampleAddress})},
};

class PrintTest : public ProgramTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(PrintTest, YSendsTheJobThenTheScreenAsksForAnother) {
  writeFile("env.dat", GetParam().settings);
  PtySession& s = startProgram();
  typeAddress(s, sampleAddress);
  press(s, "y");
  waitForAnotherEnvelope(s);
  EXPECT_EQ(printable(s.printerBytes()), printable(GetParam().job));
  EXPECT_TRUE(showsScreen(s.screen(), askAnother()));
  EXPECT_FALSE(s.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Settings, PrintTest, ::testing::ValuesIn(jobCases),
                         [](const auto& info) { return info.param.name; });

class DialogueTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  // Started, one envelope printed, "Another Envelope Y/N" on the screen.
  PtySession& printOneEnvelope() {
    PtySession& s = startProgram();
    typeAddress(s, sampleAddress);
    press(s, "Y");
    waitForAnotherEnvelope(s);
    return s;
  }
};

TEST_F(DialogueTest, OtherKeysAtAnotherEnvelopeChangeNothing) {
  PtySession& s = printOneEnvelope();
  expectOtherKeysIgnored(s);
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

TEST_F(DialogueTest, NAtAnotherEnvelopeLeavesABlackScreenAndTheTerminalAsFound) {
  PtySession& s = printOneEnvelope();
  press(s, "n");
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);

  EXPECT_TRUE(showsScreen(s.screen(), ExpectedScreen(greyOnBlack)));
  EXPECT_TRUE(s.screen().cursorVisible());
  EXPECT_EQ(s.screen().cursorRow(), 1);
  EXPECT_EQ(s.screen().cursorColumn(), 1);
  EXPECT_EQ(s.screen().cursorShape(), ShownCursor::Block);  // the emulator's shape at the start
  EXPECT_FALSE(s.screen().altScreenEverEntered());
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  // The close sends nothing.
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

// The settings are read once: a changed env.dat does not change the
// second envelope.
TEST_F(DialogueTest, YAtAnotherEnvelopeShowsAFreshFormAndTheSecondJobFollows) {
  PtySession& s = printOneEnvelope();
  writeFile("env.dat", "courier,0,0");
  press(s, "y");
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "a fresh form");
  EXPECT_TRUE(showsScreen(s.screen(), freshForm()));
  EXPECT_EQ(s.screen().cursorColumn(), 34);

  typeAddress(s, {"Bea Second", "9 High Road", "Lowtown", "", "UK"});
  press(s, "y");
  waitForAnotherEnvelope(s);
  press(s, "N");
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(printable(s.printerBytes()),
            printable(sampleJob + usualJob({"Bea Second", "9 High Road", "Lowtown", "", "UK"})));
}

// Keys typed before a prompt shows, even during the print, answer it.
TEST_F(DialogueTest, KeysTypedAheadAnswerThePromptsInTurn) {
  PtySession& s = startProgram();
  s.type("Ada Example\r1 Main Street\rSpringfield\r\rUSA\ryn");
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
  EXPECT_TRUE(showsScreen(s.screen(), ExpectedScreen(greyOnBlack)));
}

// Texts are code page 437 throughout: what the UTF-8 terminal sends for a
// letter shows as that letter and reaches the printer as its one byte.
TEST_F(DialogueTest, LettersBeyondAsciiArePrintedAsTheirCodePageBytes) {
  PtySession& s = startProgram();
  typeAddress(s, {"Caf\xC3\xA9 M\xC3\xBCller", "2", "3", "4", "5"});
  ExpectedScreen expected = freshForm();
  writeAddress(expected, {"Caf\x82 M\x81ller", "2", "3", "4", "5"});
  writeConfirmation(expected);
  EXPECT_TRUE(showsScreen(s.screen(), expected));

  press(s, "y");
  waitForAnotherEnvelope(s);
  EXPECT_NE(s.printerBytes().find("\r\nCaf\x82 M\x81ller\r\n2\r\n"), std::string::npos) << printable(s.printerBytes());
}

}  // namespace
}  // namespace quimbrel::e2e
