#include "app/dialogue.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "errors/endings.h"
#include "tests/support/fake_port.h"
#include "tests/support/job_bytes.h"
#include "tests/support/scripted_keyboard.h"

namespace quimbrel {
namespace {

using fixtures::FakePort;
using testing::jobBytes;
using testing::lineEnd;
using testing::ScriptedKeyboard;

// The screen as text, one string of 80 glyphs per row, and the colours as
// one letter per cell: g grey on black, b black on grey.
std::string glyphs(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) text += static_cast<char>(console.cell(row, column).glyph);
  return text;
}
std::string colours(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) {
    text += console.cell(row, column).colours == blackOnGrey ? 'b' : 'g';
  }
  return text;
}
std::string put(std::string row, int column, std::string_view text) {
  return row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}
const std::string blankRow(80, ' ');
const std::string greyRow(80, 'g');

struct DialogueRun {
  Settings settings{"PROPORTIONAL", 3.0f, 10.0f};
  TextConsole console;
  ScriptedKeyboard keyboard;
  HeadlessDisplay display;
  FakePort port;
  PrinterChannel printer{port};
  Dialogue dialogue{console, keyboard, display, settings, printer};

  DialogueState until(DialogueState wanted, DialogueState from = DialogueState::DrawForm) {
    DialogueState state = from;
    do {
      state = runState(dialogue, state);
    } while (state != wanted && state != DialogueState::Finished);
    return state;
  }
};

TEST(Form, EveryCellOfTheFormAsTheFirstLineIsAwaited) {
  DialogueRun run;
  run.until(DialogueState::EnterAddress);
  drawAddressFields(run.console);

  const std::string body = put(blankRow, 3, std::string(73, '\xDB'));
  std::vector<std::string> expected(25, blankRow);
  expected[0] = put(blankRow, 28, "Quimbrel");
  expected[1] = put(blankRow, 31, "by Varnholt");
  for (int row = 6; row <= 20; ++row) expected[row - 1] = body;
  expected[5] = put(body, 63, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7");
  expected[6] = put(body, 63, "\xBAIt WILL\xBA");
  expected[7] = put(body, 63,
                    "\xBA"
                    "Be 30\x9B!\xBA");
  expected[8] = put(body, 63, "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD");
  for (int row = 12; row <= 16; ++row) expected[row - 1] = put(body, 34, std::string(32, '\xB0'));
  expected[22] = put(blankRow, 5, "ENVELOPE WILL PRINT AFTER 5TH LINE IS ENTERED - INSERT ENVELOPE NOW!");

  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(glyphs(run.console, row), expected[row - 1]) << "row " << row;
    const std::string stampColours = put(greyRow, 63, "bbbbbbbbb");
    EXPECT_EQ(colours(run.console, row), row >= 6 && row <= 9 ? stampColours : greyRow) << "row " << row;
  }
  EXPECT_EQ(run.console.cursorShape(), CursorShape::Hidden);
}

TEST(Dialogue, OneEnvelopeFromFormToTheEnd) {
  DialogueRun run;
  // clang-format off
  run.keyboard.type("A\r" "B\r" "C\r" "D\r" "E\r").type("x").type("y").type("q").type("n");
  // clang-format on
  run.until(DialogueState::ConfirmPrint);
  EXPECT_EQ(glyphs(run.console, 12).substr(23, 11), "#1 -----> A");
  EXPECT_EQ(colours(run.console, 12).substr(23, 11), "bbbbbbbbbbb");
  EXPECT_EQ(run.dialogue.address, (AddressBlock{"A", "B", "C", "D", "E"}));

  // Another key asks again; the prompt stays where it was.
  EXPECT_EQ(runState(run.dialogue, DialogueState::ConfirmPrint), DialogueState::ConfirmPrint);
  EXPECT_EQ(glyphs(run.console, 18).substr(4, 15), "OK to Print Y/N");
  EXPECT_EQ(colours(run.console, 18).substr(4, 15), std::string(15, 'b'));
  EXPECT_EQ(run.console.cursorShape(), CursorShape::Hidden);
  EXPECT_TRUE(run.port.received.empty());

  EXPECT_EQ(runState(run.dialogue, DialogueState::ConfirmPrint), DialogueState::Printing);
  EXPECT_EQ(runState(run.dialogue, DialogueState::Printing), DialogueState::AskAnother);
  EXPECT_EQ(run.port.received, jobBytes({.lines = {"A", "B", "C", "D", "E"}}));
  EXPECT_EQ(run.port.opens, 1);

  EXPECT_EQ(runState(run.dialogue, DialogueState::AskAnother), DialogueState::AskAnother);
  for (int row = 1; row <= 25; ++row) {
    const bool promptRow = row == 20;
    EXPECT_EQ(glyphs(run.console, row), promptRow ? put(blankRow, 10, "Another Envelope Y/N") : blankRow);
    EXPECT_EQ(colours(run.console, row),
              promptRow ? put(std::string(80, 'b'), 10, std::string(20, 'g')) : std::string(80, 'b'));
  }
  EXPECT_EQ(runState(run.dialogue, DialogueState::AskAnother), DialogueState::Finished);
}

TEST(Dialogue, NoAtTheEndLeavesABlackEmptyScreen) {
  DialogueRun run;
  run.keyboard.type("\r\r\r\r\r").type("Y").type("N");
  runDialogue(run.dialogue);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(glyphs(run.console, row), blankRow);
    EXPECT_EQ(colours(run.console, row), greyRow);
  }
  EXPECT_EQ(run.console.cursorRow(), 1);
  EXPECT_EQ(run.console.cursorColumn(), 1);
  EXPECT_EQ(run.keyboard.keysLeft(), 0u);
}

TEST(Dialogue, AnswersAreUpperCasedAndAnyOtherKeyAsksAgain) {
  const std::vector<Key> otherKeys = {
      characterKey('\r'),  characterKey(27),    characterKey('1'),      characterKey(' '), characterKey(3),
      namedKey(KeyId::Up), namedKey(KeyId::F1), namedKey(KeyId::Break), altKey('x'),       characterKey(0x98)};
  DialogueRun run;
  run.keyboard.type("\r\r\r\r\r");
  for (const Key& key : otherKeys) run.keyboard.type(key);
  run.keyboard.type("y");
  for (const Key& key : otherKeys) run.keyboard.type(key);
  run.keyboard.type("n");
  runDialogue(run.dialogue);
  EXPECT_EQ(run.keyboard.keysLeft(), 0u);
  EXPECT_EQ(run.port.opens, 1);
  EXPECT_TRUE(run.port.received.ends_with(testing::printerReset + lineEnd));
}

TEST(Dialogue, NoAtConfirmPrintsNothingAndTakesAllFiveLinesAgain) {
  DialogueRun run;
  const std::string longLine(40, 'L');
  // clang-format off
  run.keyboard.type(longLine + "\r" "2\r" "3\r" "4\r" "5\r").type("n");
  run.keyboard.type("a\r" "b\r" "c\r" "d\r" "e\r");
  // clang-format on
  run.until(DialogueState::ConfirmPrint);
  EXPECT_EQ(runState(run.dialogue, DialogueState::ConfirmPrint), DialogueState::EnterAddress);
  drawAddressFields(run.console);
  // The fields are shaded again and the prompt place is body again; text
  // beyond the field stays until the next form.
  EXPECT_EQ(glyphs(run.console, 12).substr(33, 32), std::string(32, '\xB0'));
  EXPECT_EQ(glyphs(run.console, 12).substr(65, 8), "LLLLLLLL");
  EXPECT_EQ(glyphs(run.console, 18).substr(4, 15), std::string(15, '\xDB'));
  EXPECT_EQ(colours(run.console, 18).substr(4, 15), std::string(15, 'g'));
  EXPECT_EQ(runState(run.dialogue, DialogueState::EnterAddress), DialogueState::ConfirmPrint);
  EXPECT_EQ(run.dialogue.address, (AddressBlock{"a", "b", "c", "d", "e"}));
  EXPECT_TRUE(run.port.received.empty());
  EXPECT_EQ(run.port.opens, 0);
}

TEST(Dialogue, TwoEnvelopesOpenThePrinterOnceWithTheSameFont) {
  DialogueRun run;
  run.keyboard.type("1\r2\r3\r4\r5\r").type("Y").type("Y").type("6\r7\r8\r9\r0\r").type("Y").type("N");
  runDialogue(run.dialogue);
  EXPECT_EQ(run.port.opens, 1);
  EXPECT_EQ(run.port.received,
            jobBytes({.lines = {"1", "2", "3", "4", "5"}}) + jobBytes({.lines = {"6", "7", "8", "9", "0"}}));
}

TEST(Dialogue, EndOfRedirectedInputAtAPromptIsTheQuietEnding) {
  DialogueRun run;
  run.keyboard.type("1\r2\r3\r4\r5\r");
  EXPECT_THROW(runDialogue(run.dialogue), QuietEnding);
  EXPECT_TRUE(run.port.received.empty());
}

TEST(Dialogue, EndOfRedirectedInputDuringALineIsInputPastEndAtThatLine) {
  DialogueRun run;
  run.keyboard.type("1\r2\r3");
  try {
    runDialogue(run.dialogue);
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 62);
    EXPECT_EQ(error.step, Step::EnterLine3);
  }
}

TEST(Dialogue, APrinterFailureLeavesTheFormOnTheScreen) {
  DialogueRun run;
  FakePort failing;
  failing.failAtByte = 30;
  failing.byteFault = DeviceFault::OutOfPaper;
  PrinterChannel printer(failing);
  Dialogue dialogue{run.console, run.keyboard, run.display, run.settings, printer};
  run.keyboard.type("Main Street\r2\r3\r4\r5\r").type("Y");
  try {
    runDialogue(dialogue);
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 27);
  }
  EXPECT_EQ(failing.received.size(), 30u);
  EXPECT_EQ(glyphs(run.console, 18).substr(4, 15), "OK to Print Y/N");
  EXPECT_EQ(glyphs(run.console, 1).substr(27, 8), "Quimbrel");
}

}  // namespace
}  // namespace quimbrel
