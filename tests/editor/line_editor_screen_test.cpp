// The line editor on the screen: lines over the row end and past row 24,
// what each action writes, word moves and Tab stops.

#include <gtest/gtest.h>

#include "line_editor_fixture.h"

namespace quimbrel::testing {
namespace {

using modifier::ctrl;

TEST(LineEditorScreen, EnterAtOnceLeavesPromptAndShading) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard keyboard(console, Script{}.press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), "");
  EXPECT_EQ(picture(console, 12, promptColumn, 80), "#1 -----> " + std::string(32, '.') + "##########_____");
  EXPECT_EQ(cursorOf(console), (ScreenPosition{13, 1}));
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
}

TEST(LineEditorScreen, FirstLineReachesColumn80After47Characters) {
  TextConsole console;
  drawEnvelope(console);
  const std::string text = letters(47);
  GroupedKeyboard keyboard(console, Script{}.type(text).press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), text);

  EXPECT_EQ(picture(console, 12, fieldColumn, 80), text);
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{13, 1}));
  EXPECT_FALSE(keyboard.waits.back().afterRow);
  EXPECT_EQ(console.cell(13, 1), (Cell{' ', blackOnGrey}));
  EXPECT_EQ(picture(console, 13, 2, 80), "_" + std::string(31, '#') + std::string(32, '.') + "##########_____");
  EXPECT_EQ(cursorOf(console), (ScreenPosition{14, 1}));
}

TEST(LineEditorScreen, LeftFromColumn1GoesBackToColumn80OfTheRowAbove) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard keyboard(console, Script{}.type(letters(47)).press(key(KeyId::Left)).type("X").groups);
  EXPECT_THROW(enterAddressLine(console, keyboard, 1), ScriptEnded);
  EXPECT_EQ(console.cell(12, 80), (Cell{'X', blackOnGrey}));
  EXPECT_EQ(cursorOf(console), (ScreenPosition{13, 1}));
}

TEST(LineEditorScreen, LongestFifthLineEndsInRow19Column48WithoutScrolling) {
  TextConsole console;
  drawEnvelope(console);
  const std::string text = letters(255);
  GroupedKeyboard keyboard(console, Script{}.paste(text).press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 5), text);

  EXPECT_EQ(cellsFrom(console, {16, fieldColumn}, 255), text);
  EXPECT_EQ(console.cell(19, 48).glyph, static_cast<std::uint8_t>(text.back()));
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{19, 49}));
  EXPECT_EQ(picture(console, 19, 49, 80), std::string(27, '#') + "_____");
  EXPECT_EQ(picture(console, 12, fieldColumn, 65), std::string(32, '.'));  // line 1's field still in place
}

TEST(LineEditorScreen, ALinePastRow24ScrollsTheWindowAndLeavesRow25) {
  TextConsole console;
  drawEnvelope(console);
  console.setColours(greyOnBlack);
  console.setLegendShown(true);
  console.setColours(blackOnGrey);
  const std::string legend = picture(console, 25, 1, 80);
  const std::string firstFieldRow = picture(console, 12, 1, 80);
  const std::string text = letters(60);

  console.placeCursor(24, promptColumn, Step::EnterLine5);
  GroupedKeyboard keyboard(console, Script{}.type(text).press(escKey).press(enterKey).groups);
  EXPECT_EQ(typedLine(console, keyboard, promptOf(5), Step::EnterLine5), "");

  // Rows 1 to 24 moved up by one as the text went past column 80 of row 24.
  EXPECT_EQ(picture(console, 11, 1, 80), firstFieldRow);
  EXPECT_TRUE(console.legendShown());
  EXPECT_EQ(picture(console, 25, 1, 80), legend);
  const WaitSnapshot& beforeEsc = keyboard.waits[60];
  EXPECT_EQ(positionAt(beforeEsc), (ScreenPosition{24, 14}));
  // Esc blanked both rows of the text and went back to its first cell; the
  // new row 24 came in blank in the colours in force.
  EXPECT_EQ(picture(console, 23, promptColumn, 80), "#5 -----> " + std::string(47, ' '));
  EXPECT_EQ(picture(console, 24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{23, fieldColumn}));
  EXPECT_EQ(cursorOf(console), (ScreenPosition{24, 1}));
}

TEST(LineEditorScreen, APromptEndingInColumn80OfRow24ScrollsBeforeTheText) {
  TextConsole console;
  console.placeCursor(24, 71, Step::EnterLine1);
  console.setColours(blackOnGrey);
  GroupedKeyboard keyboard(console, Script{}.type("ab").press(enterKey).groups);
  EXPECT_EQ(typedLine(console, keyboard, "#1 -----> ", Step::EnterLine1), "ab");

  EXPECT_EQ(positionAt(keyboard.waits.front()), (ScreenPosition{24, 1}));
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{24, 3}));
  // Enter on row 24 scrolled once more.
  EXPECT_EQ(picture(console, 22, 1, 80), std::string(70, '_') + "#1 -----> ");
  EXPECT_EQ(picture(console, 23, 1, 80), "ab" + std::string(78, ' '));
  EXPECT_EQ(cursorOf(console), (ScreenPosition{24, 1}));
}

TEST(LineEditorScreen, EscOverTwoRowsBlanksEveryCellTheTextCovered) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard keyboard(console,
                           Script{}.type(letters(60)).press(key(KeyId::Left), 20).press(escKey).press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), "");
  EXPECT_EQ(picture(console, 12, fieldColumn, 80), std::string(47, ' '));
  EXPECT_EQ(picture(console, 13, 1, 13), std::string(13, ' '));
  EXPECT_EQ(picture(console, 13, 14, 40), std::string(20, '#') + std::string(7, '.'));
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{12, fieldColumn}));
}

TEST(LineEditorScreen, RemovingOverTheRowEndPullsTheTailBack) {
  TextConsole console;
  drawEnvelope(console);
  const std::string text = letters(50);
  GroupedKeyboard keyboard(
      console, Script{}.type(text).press(key(KeyId::Home)).press(key(KeyId::Delete)).press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), text.substr(1));
  EXPECT_EQ(cellsFrom(console, {12, fieldColumn}, 50), text.substr(1) + " ");
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{12, fieldColumn}));
  // Enter went to the end of the text, on row 13, before the new row.
  EXPECT_EQ(cursorOf(console), (ScreenPosition{14, 1}));
}

TEST(LineEditorScreen, ALongerEarlierLineStaysVisibleBeyondTheNewText) {
  TextConsole console;
  drawEnvelope(console);
  const std::string earlier = letters(40);
  GroupedKeyboard first(console, Script{}.type(earlier).press(enterKey).groups);
  enterAddressLine(console, first, 1);
  // The form paints the fields again before the lines are typed again.
  console.setColours(greyOnBlack);
  console.placeCursor(12, fieldColumn, Step::EnterLine1);
  for (int i = 0; i < 32; ++i) console.writeChar(176);
  console.setColours(blackOnGrey);

  GroupedKeyboard second(console, Script{}.type("abc").press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, second, 1), "abc");
  EXPECT_EQ(picture(console, 12, fieldColumn, 80), "abc" + std::string(29, '.') + earlier.substr(32) + "##_____");
}

// Each action of these cases runs with its own colours in force, so the
// cells it wrote show: 'w' written, '-' left alone, by text index.
Script pressing(Key k) { return Script{}.press(k); }

struct WriteCase {
  const char* name;
  Script before;
  Script action;
  std::string written;
};

TEST(LineEditorScreen, EachActionWritesOnlyFromTheFirstChangedIndex) {
  const Script abcdef = Script{}.type("abcdef");
  const Script atIndex3 = Script{abcdef}.press(key(KeyId::Left), 3);
  const WriteCase cases[] = {
      {"typing at the end", abcdef, pressing(characterKey('g')), "------w"},
      {"overtyping in the middle", atIndex3, pressing(characterKey('X')), "---www"},
      {"inserting in the middle", Script{atIndex3}.press(key(KeyId::Insert)), pressing(characterKey('X')), "---wwww"},
      {"Backspace", atIndex3, pressing(backspaceKey), "--wwww"},
      {"Del", atIndex3, pressing(key(KeyId::Delete)), "---www"},
      {"Ctrl-E", atIndex3, pressing(ctrlKey('E')), "---www"},
      {"Esc", atIndex3, pressing(escKey), "wwwwww"},
      {"Home", atIndex3, pressing(key(KeyId::Home)), "---www"},
      {"End", Script{abcdef}.press(key(KeyId::Home)).press(key(KeyId::Right)), pressing(key(KeyId::End)), "-wwwww"},
      {"Left", atIndex3, pressing(key(KeyId::Left)), "------"},
      {"Right", atIndex3, pressing(key(KeyId::Right)), "---w--"},
      {"Ctrl-Right", Script{}.type("ab cd").press(key(KeyId::Home)), pressing(key(KeyId::Right, ctrl)), "www--"},
      {"Tab at the end", Script{}.type("abc"), pressing(tabKey), "---wwwww"},
      {"a bell key", Script{}.paste(letters(255)).press(key(KeyId::Left), 5), pressing(key(KeyId::Up)),
       std::string(255, '-')},
      {"a refused batch", Script{}.paste(letters(250)), Script{}.paste("UVWXYZ"), std::string(250, '-')},
      {"the last character of a row and the cell after it", Script{}.type(letters(46)), pressing(characterKey('x')),
       std::string(46, '-') + "ww"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextConsole console;
    drawEnvelope(console);
    const std::size_t keyGroup = c.before.groups.size();
    GroupedKeyboard keyboard(console, Script{c.before}.then(c.action).groups);
    constexpr Colours stamp{14, 1};
    keyboard.beforeGroup = [&](std::size_t group) {
      if (group == keyGroup) console.setColours(stamp);
    };
    EXPECT_THROW(enterAddressLine(console, keyboard, 1), ScriptEnded);

    std::string written;
    for (std::size_t i = 0; i < c.written.size() + 8; ++i) {
      const ScreenPosition p = positionOf(12, fieldColumn, i);
      written += console.cell(p.row, p.column).colours == stamp ? 'w' : '-';
    }
    EXPECT_EQ(written, c.written + std::string(8, '-'));
  }
}

TEST(LineEditorWords, WordMovesStopAtTheStartsOfWords) {
  const std::pair<Key, Key> wordKeys[] = {{key(KeyId::Right, ctrl), key(KeyId::Left, ctrl)},
                                          {ctrlKey('F'), ctrlKey('B')}};
  for (const auto& [wordRight, wordLeft] : wordKeys) {
    TextConsole console;
    drawEnvelope(console);
    const Script script =
        Script{}.type("A-1 Main").press(key(KeyId::Home)).press(wordRight, 4).press(wordLeft, 4).press(enterKey);
    GroupedKeyboard keyboard(console, script.groups);
    EXPECT_EQ(enterAddressLine(console, keyboard, 1), "A-1 Main");

    std::vector<int> columns;
    for (std::size_t i = 9; i < keyboard.waits.size(); ++i) columns.push_back(keyboard.waits[i].column - fieldColumn);
    EXPECT_EQ(columns, (std::vector{0, 2, 4, 8, 8, 4, 2, 0, 0}));
    EXPECT_EQ(picture(console, 12, fieldColumn, 65), "A-1 Main" + std::string(24, '.'));
    EXPECT_EQ(console.bellCount(), 0u);
  }
}

TEST(LineEditorWords, OnlyAsciiLettersAndDigitsMakeWords) {
  TextConsole console;
  drawEnvelope(console);
  const std::string text =
      "ab\x82"
      "cd_e";
  const Script script = Script{}.type(text).press(ctrlKey('B'), 2).press(ctrlKey('F'), 2).press(enterKey);
  GroupedKeyboard keyboard(console, script.groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), text);
  std::vector<int> columns;
  for (std::size_t i = 8; i < keyboard.waits.size(); ++i) columns.push_back(keyboard.waits[i].column - fieldColumn);
  EXPECT_EQ(columns, (std::vector{6, 3, 6, 7}));
}

TEST(LineEditorWords, WordMovesCrossTheRowEnd) {
  TextConsole console;
  drawEnvelope(console);
  const Script script =
      Script{}.paste(std::string(50, 'a') + " bc").press(key(KeyId::Home)).press(ctrlKey('F')).press(enterKey);
  GroupedKeyboard keyboard(console, script.groups);
  enterAddressLine(console, keyboard, 1);
  EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{13, 5}));
}

struct TabCase {
  const char* name;
  Script before;
  std::string text;
  std::size_t cursor;
};

TEST(LineEditorTab, TabStopsCountTextPositions) {
  const TabCase cases[] = {
      {"at index 0: 8 spaces, though the text starts in column 34", {}, std::string(8, ' '), 8},
      {"at index 5: 3 spaces", Script{}.type("abcde"), "abcde   ", 8},
      {"at index 8: 8 spaces", Script{}.type("abcdefgh"), "abcdefgh" + std::string(8, ' '), 16},
      {"overtype overwrites", Script{}.type("abcdefghijkl").press(key(KeyId::Home)), "        ijkl", 8},
      {"insert moves the rest on",
       Script{}.type("abcdef").press(key(KeyId::Home)).press(key(KeyId::Right)).press(key(KeyId::Insert)),
       "a       bcdef", 8},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextConsole console;
    drawEnvelope(console);
    GroupedKeyboard keyboard(console, Script{c.before}.press(tabKey).press(enterKey).groups);
    EXPECT_EQ(enterAddressLine(console, keyboard, 1), c.text);
    EXPECT_EQ(positionAt(keyboard.waits.back()), positionOf(12, fieldColumn, c.cursor));
    EXPECT_EQ(cellsFrom(console, {12, fieldColumn}, c.text.size()), c.text);
  }
}

}  // namespace
}  // namespace quimbrel::testing
