// The envelope form on a real terminal: what is drawn where, in which
// colours, where the cursor stands, and what the confirmation prompt does.

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

class FormTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }
};

void expectCursorAt(const VirtualScreen& screen, int row, int column) {
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), row);
  EXPECT_EQ(screen.cursorColumn(), column);
}

TEST_F(FormTest, StartShowsTheWholeFormAndAwaitsLineOne) {
  PtySession& s = startProgram();
  EXPECT_TRUE(showsScreen(s.screen(), freshForm()));
  expectCursorAt(s.screen(), 12, 34);
  EXPECT_EQ(s.screen().bells(), 0);
  EXPECT_FALSE(s.screen().altScreenEverEntered());
  EXPECT_EQ(s.printerBytes(), "");
}

// xterm's description says the terminal repeats any character; tmux, and
// others that answer to xterm's name, repeat only ASCII ones.
TEST_F(FormTest, TheFormIsWholeWhereOnlyAsciiCharactersAreRepeated) {
  LaunchOptions options = programOptions();
  options.environment["TERM"] = "xterm-256color";
  options.repeats = Repeats::OnlyAscii;
  PtySession& s = startProgram(options);
  EXPECT_TRUE(showsScreen(s.screen(), freshForm()));
  expectCursorAt(s.screen(), 12, 34);
  s.type("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // é five times
  s.waitQuiet();
  ExpectedScreen typed = freshForm();
  typed.write(12, 34, blackOnGrey, "\x82\x82\x82\x82\x82");
  EXPECT_TRUE(showsScreen(s.screen(), typed));
  expectCursorAt(s.screen(), 12, 39);
}

// Line 2 runs past the end of its field: the shading is typed over only
// as far as the field goes, the rest is the line's own colours.
TEST_F(FormTest, EachLineIsTypedOverItsFieldAndThePromptsFollowDown) {
  const Address address = {"Ada Example", "Department of Analytical Engines, Room 12", "Springfield", "", "USA"};
  PtySession& s = startProgram();
  ExpectedScreen expected = freshForm();
  for (int line = 1; line <= 5; ++line) {
    const std::string& text = address[static_cast<std::size_t>(line - 1)];
    s.type(text);
    s.waitQuiet();
    expected.write(11 + line, 34, blackOnGrey, text);
    EXPECT_TRUE(showsScreen(s.screen(), expected)) << "line " << line << " typed";
    expectCursorAt(s.screen(), 11 + line, 34 + static_cast<int>(text.size()));

    press(s, keys::enter);
    if (line < 5) {
      writePrompt(expected, line + 1);
      EXPECT_TRUE(showsScreen(s.screen(), expected)) << "line " << line << " entered";
      expectCursorAt(s.screen(), 12 + line, 34);
    }
  }
  writeConfirmation(expected);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  EXPECT_FALSE(s.screen().cursorVisible());
  EXPECT_EQ(s.printerBytes(), "");
}

TEST_F(FormTest, OtherKeysAtOkToPrintChangeNothingAndPrintNothing) {
  PtySession& s = startProgram();
  typeAddress(s, sampleAddress);
  EXPECT_FALSE(s.screen().cursorVisible());
  expectOtherKeysIgnored(s);
  // The prompt still answers: the keys were taken, not stored up.
  press(s, "y");
  waitForAnotherEnvelope(s);
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

TEST_F(FormTest, NAtOkToPrintShadesTheFieldsAgainAndTakesLineOneAgain) {
  const Address first = {"Professor Ada Example of the Institute", "2", "3", "4", "5"};
  const Address second = {"Bea Second", "9 High Road", "Lowtown", "", "UK"};
  PtySession& s = startProgram();
  typeAddress(s, first);
  press(s, "N");

  ExpectedScreen expected = freshForm();
  writeAddress(expected, first);
  writeConfirmation(expected);
  // Only the fields and the prompt place are drawn again; the part of line
  // 1 beyond its field and the other prompts stay as they were.
  shadeFields(expected);
  writePrompt(expected, 1);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectCursorAt(s.screen(), 12, 34);
  EXPECT_EQ(s.printerBytes(), "");

  typeAddress(s, second);
  writeAddress(expected, second);
  writeConfirmation(expected);
  EXPECT_TRUE(showsScreen(s.screen(), expected));

  press(s, "Y");
  waitForAnotherEnvelope(s);
  EXPECT_EQ(printable(s.printerBytes()), printable(usualJob(second)));
}

}  // namespace
}  // namespace quimbrel::e2e
