// The line editor's keys, limits and batches, endings and cursor shapes,
// played from scripted keyboards against the console model.

#include <gtest/gtest.h>

#include "errors/endings.h"
#include "line_editor_fixture.h"

namespace quimbrel::testing {
namespace {

using namespace std::string_literals;
using modifier::alt;
using modifier::ctrl;
using modifier::shift;

// The field of address line 1 as a text leaves it: the text, the cells the
// text gave up (now blank), and the shading the text never reached.
std::string field(std::string_view text, std::size_t blanks = 0) {
  std::string out(text);
  out.append(blanks, ' ');
  out.resize(32, '.');
  return out;
}

const ScreenPosition lineStart{12, fieldColumn};

struct KeyCase {
  const char* name;
  Script before;          // brings text, cursor and mode to where the key acts
  std::vector<Key> keys;  // each of them must act the same
  Script after;           // shows the mode the key left, where that matters
  std::string text;       // returned by Enter
  std::size_t cursor;     // the index before Enter
  CursorShape shape;      // the mode shown then
  std::uint64_t bells;
  std::string field;  // row 12, columns 34 to 65
};

std::vector<KeyCase> keyCases() {
  const Script abcd = Script{}.type("abcd");
  const Script abcdAtStart = Script{abcd}.press(key(KeyId::Home));
  const Script abcdAtStartInserting = Script{abcdAtStart}.press(key(KeyId::Insert));
  const Script abcdInsertingAt2 = Script{abcd}.press(key(KeyId::Left), 2).press(key(KeyId::Insert));
  const Script abInsertingAt1 = Script{}.type("ab").press(key(KeyId::Left)).press(key(KeyId::Insert));
  const Script typeX = Script{}.type("X");
  constexpr auto U = CursorShape::Underline;
  constexpr auto L = CursorShape::LowerHalf;
  return {
      // clang-format off
      {"Esc and Ctrl-U empty the text", Script{abcd}.press(key(KeyId::Left)).press(key(KeyId::Insert)),
       {escKey, ctrlKey('U')}, {}, "", 0, U, 0, field("", 4)},
      {"Backspace removes the character before the cursor", abcdInsertingAt2, {backspaceKey}, {},
       "acd", 1, L, 0, field("acd", 1)},
      {"Backspace at index 0 removes the character under the cursor", abcdAtStartInserting, {backspaceKey}, {},
       "bcd", 0, L, 0, field("bcd", 1)},
      {"Backspace on an empty text does nothing", {}, {backspaceKey}, {}, "", 0, U, 0, field("")},
      {"Del removes the character under the cursor", abcdInsertingAt2, {key(KeyId::Delete)}, {},
       "abd", 2, L, 0, field("abd", 1)},
      {"Del at the end does nothing", abcd, {key(KeyId::Delete)}, {}, "abcd", 4, U, 0, field("abcd")},
      {"Ins and Ctrl-R switch insert mode on", abcdAtStart, {key(KeyId::Insert), ctrlKey('R')}, typeX,
       "Xabcd", 1, L, 0, field("Xabcd")},
      {"Ins and Ctrl-R switch insert mode off again", abcdAtStartInserting, {key(KeyId::Insert), ctrlKey('R')}, typeX,
       "Xbcd", 1, U, 0, field("Xbcd")},
      {"Left and Ctrl-] go one back and end insert mode", Script{abcd}.press(key(KeyId::Insert)),
       {key(KeyId::Left), characterKey(29)}, typeX, "abcX", 4, U, 0, field("abcX")},
      {"Left at index 0 does nothing", abcdAtStart, {key(KeyId::Left), characterKey(29)}, {},
       "abcd", 0, U, 0, field("abcd")},
      {"Right and Ctrl-\\ go one on and end insert mode", abcdAtStartInserting,
       {key(KeyId::Right), characterKey(28)}, typeX, "aXcd", 2, U, 0, field("aXcd")},
      {"Right at the end enters a space, overtyping", Script{abcd}.press(key(KeyId::Insert)),
       {key(KeyId::Right), characterKey(28)}, {}, "abcd ", 5, U, 0, field("abcd ")},
      {"Home and Ctrl-K go to the start and end insert mode", Script{abcd}.press(key(KeyId::Insert)),
       {key(KeyId::Home), ctrlKey('K')}, typeX, "Xbcd", 1, U, 0, field("Xbcd")},
      {"End and Ctrl-N go to the end and end insert mode", abcdAtStartInserting, {key(KeyId::End), ctrlKey('N')},
       typeX, "abcdX", 5, U, 0, field("abcdX")},
      {"Ctrl-End and Ctrl-E cut the text at the cursor", abcdInsertingAt2, {key(KeyId::End, ctrl), ctrlKey('E')},
       {}, "ab", 2, U, 0, field("ab", 2)},
      {"Ctrl-J does nothing but end insert mode", abcdAtStartInserting, {ctrlKey('J')}, typeX,
       "Xbcd", 1, U, 0, field("Xbcd")},
      {"Ctrl-Left and Ctrl-B go to the word on the left", Script{}.type("ab cd").press(key(KeyId::Insert)),
       {key(KeyId::Left, ctrl), ctrlKey('B')}, {}, "ab cd", 3, U, 0, field("ab cd")},
      {"Ctrl-Right and Ctrl-F go to the next word",
       Script{}.type("ab cd").press(key(KeyId::Home)).press(key(KeyId::Insert)),
       {key(KeyId::Right, ctrl), ctrlKey('F')}, {}, "ab cd", 3, U, 0, field("ab cd")},
      {"Tab keeps insert mode", abInsertingAt1, {tabKey}, {}, "a       b", 8, L, 0, field("a       b")},
      {"Ctrl-T leaves text, cursor and mode alone", abInsertingAt1, {ctrlT}, {}, "ab", 1, L, 0, field("ab")},
      {"F1 to F12 do nothing",
       abInsertingAt1,
       {key(KeyId::F1), key(KeyId::F2), key(KeyId::F3), key(KeyId::F4), key(KeyId::F5), key(KeyId::F6),
        key(KeyId::F7), key(KeyId::F8), key(KeyId::F9), key(KeyId::F10), key(KeyId::F11), key(KeyId::F12)},
       {}, "ab", 1, L, 0, field("ab")},
      {"these keys sound the bell and do nothing else",
       abInsertingAt1,
       {key(KeyId::Up), key(KeyId::Down), key(KeyId::PageUp), key(KeyId::PageDown), key(KeyId::Home, ctrl),
        key(KeyId::PageUp, ctrl), key(KeyId::PageDown, ctrl), ctrlKey('G'), ctrlKey('L'), characterKey(30),
        characterKey(31), altKey('a'), altKey('q'), altKey('z'), altKey('0'), altKey('5'), altKey('9'),
        altKey('-'), altKey('='), key(KeyId::Tab, shift), Key{KeyId::Character, ctrl, '2'},
        key(KeyId::PrintScreen, ctrl), key(KeyId::F1, shift), key(KeyId::F10, shift), key(KeyId::F1, ctrl),
        key(KeyId::F10, ctrl), key(KeyId::F1, alt), key(KeyId::F10, alt), key(KeyId::F11, shift),
        key(KeyId::F12, shift), key(KeyId::F11, ctrl), key(KeyId::F12, ctrl), key(KeyId::F11, alt),
        key(KeyId::F12, alt), key(KeyId::NoGlyph)},
       {}, "ab", 1, L, 1, field("ab")},
      {"other keys without a character do nothing, without a bell",
       abInsertingAt1,
       {altKey(','), altKey('['), altKey(';'), key(KeyId::Up, ctrl), key(KeyId::Down, ctrl),
        key(KeyId::Insert, ctrl), key(KeyId::Delete, alt), key(KeyId::F1, shift | ctrl)},
       {}, "ab", 1, L, 0, field("ab")},
      // clang-format on
  };
}

TEST(LineEditorKeys, EveryRowOfTheKeyTable) {
  for (const KeyCase& c : keyCases()) {
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(k + 1));
      TextConsole console;
      drawEnvelope(console);
      Script script = Script{c.before}.press(c.keys[k]).then(c.after).press(enterKey);
      GroupedKeyboard keyboard(console, script.groups);

      EXPECT_EQ(enterAddressLine(console, keyboard, 1), c.text);
      EXPECT_EQ(positionAt(keyboard.waits.back()), positionOf(12, fieldColumn, c.cursor));
      EXPECT_EQ(keyboard.waits.back().shape, c.shape);
      EXPECT_EQ(console.bellCount(), c.bells);
      EXPECT_EQ(picture(console, 12, promptColumn, 33), "#1 -----> ");
      EXPECT_EQ(picture(console, 12, fieldColumn, 65), c.field);
      EXPECT_EQ(cursorOf(console), (ScreenPosition{13, 1}));
      EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
    }
  }
}

TEST(LineEditorKeys, CharacterKeysEnterTheirCodeShownAsItsGlyph) {
  const std::uint8_t codes[] = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26, 32, 'A', 'z', 127, 128, 155, 254, 255};
  for (std::uint8_t code : codes) {
    SCOPED_TRACE("code " + std::to_string(code));
    TextConsole console;
    drawEnvelope(console);
    GroupedKeyboard keyboard(console, Script{}.press(characterKey(code)).press(enterKey).groups);

    EXPECT_EQ(enterAddressLine(console, keyboard, 1), std::string(1, static_cast<char>(code)));
    EXPECT_EQ(console.cell(12, fieldColumn), (Cell{code, blackOnGrey}));
    EXPECT_EQ(positionAt(keyboard.waits.back()), (ScreenPosition{12, fieldColumn + 1}));
    EXPECT_EQ(console.bellCount(), 0u);
  }
}

struct LimitCase {
  const char* name;
  Script script;  // Enter follows
  std::string text;
  std::size_t cursor;
  std::uint64_t bells;
};

std::vector<LimitCase> limitCases() {
  const std::string full = letters(255);
  const Script fullText = Script{}.paste(full);
  const Script insertMode = Script{}.press(key(KeyId::Insert));
  return {
      {"insert into a full text is refused at its start",
       Script{fullText}.press(key(KeyId::Home)).then(insertMode).type("X"), full, 0, 1},
      {"insert into a full text is refused in its middle",
       Script{fullText}.press(key(KeyId::Left), 100).then(insertMode).type("X"), full, 155, 1},
      {"overtype in a full text still replaces", Script{fullText}.press(key(KeyId::Home)).type("XY"),
       "XY" + full.substr(2), 2, 0},
      {"overtype at the end of a full text is refused", Script{fullText}.type("X"), full, 255, 1},
      {"Right at the end of a full text is refused", Script{fullText}.press(key(KeyId::Right)), full, 255, 1},
      {"Tab at the end of a full text is refused", Script{fullText}.press(tabKey), full, 255, 1},
      {"Tab at 248 is refused even overwriting inside the text",
       Script{fullText}.press(key(KeyId::Left), 7).press(tabKey), full, 248, 1},
      {"Tab at 247 overwrites one character", Script{fullText}.press(key(KeyId::Left), 8).press(tabKey),
       full.substr(0, 247) + " " + full.substr(248), 248, 0},
      {"six typed ahead at 250 are refused whole with one bell", Script{}.paste(letters(250)).paste("UVWXYZ"),
       letters(250), 250, 1},
      {"the same six one at a time: five go in, one bell", Script{}.paste(letters(250)).type("UVWXYZ"),
       letters(250) + "UVWXY", 255, 1},
      {"an inserted batch may fill the text to 255",
       Script{}.paste(letters(249)).press(key(KeyId::Home)).then(insertMode).paste("UVWXYZ"), "UVWXYZ" + letters(249),
       6, 0},
      {"an inserted batch one character too long is refused",
       Script{}.paste(letters(250)).press(key(KeyId::Home)).then(insertMode).paste("UVWXYZ"), letters(250), 0, 1},
      {"typed ahead goes in sixteen at a time", Script{}.paste(letters(240)).paste("ABCDEFGHIJKLMNOPQRST"),
       letters(240) + "QRST", 244, 1},
      {"a key without a character closes the batch",
       Script{}
           .paste(letters(250))
           .together({characterKey('U'), characterKey('V'), characterKey('W'), key(KeyId::End), characterKey('X'),
                      characterKey('Y'), characterKey('Z')}),
       letters(250) + "UVW", 253, 1},
      {"a batch typed ahead in insert mode moves the rest on",
       Script{}.type("abcdef").press(key(KeyId::Home)).press(key(KeyId::Right), 2).then(insertMode).paste("XYZ"),
       "abXYZcdef", 5, 0},
  };
}

TEST(LineEditorLimits, TheTextNeverPasses255AndBatchesGoInWhole) {
  for (const LimitCase& c : limitCases()) {
    SCOPED_TRACE(c.name);
    TextConsole console;
    drawEnvelope(console);
    GroupedKeyboard keyboard(console, Script{c.script}.press(enterKey).groups);

    EXPECT_EQ(enterAddressLine(console, keyboard, 1), c.text);
    EXPECT_EQ(positionAt(keyboard.waits.back()), positionOf(12, fieldColumn, c.cursor));
    EXPECT_EQ(console.bellCount(), c.bells);
    EXPECT_EQ(cellsFrom(console, lineStart, c.text.size()), c.text);
  }
}

struct RedirectedCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::uint64_t bells;
};

TEST(LineEditorRedirected, BytesAreKeysAndBatchesFillToSixteen) {
  const RedirectedCase cases[] = {
      {"sixteen bytes at 240 are one batch, refused whole", letters(240) + "ABCDEFGHIJKLMNOP\r", letters(240), 1},
      {"fifteen bytes at 240 fill the text", letters(240) + "ABCDEFGHIJKLMNO\r", letters(240) + "ABCDEFGHIJKLMNO", 0},
      {"byte 0 enters 254", "a\0b\r"s,
       "a\xFE"
       "b",
       0},
      {"byte 10 does nothing", "a\nb\r", "ab", 0},
      // clang-format off
      {"8 removes, 9 tabs, 27 empties", "xy\x1b" "ab\b" "c\td\r", "ac      d", 0},
      // clang-format on
  };
  for (const RedirectedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextConsole console;
    drawEnvelope(console);
    GroupedKeyboard keyboard(console, Script{}.type(c.bytes).groups, false);

    EXPECT_EQ(enterAddressLine(console, keyboard, 1), c.text);
    EXPECT_EQ(console.bellCount(), c.bells);
    EXPECT_EQ(cellsFrom(console, lineStart, c.text.size()), c.text);
  }
}

TEST(LineEditorRedirected, EndOfInputEntersTheBatchGoesToTheEndAndFails) {
  TextConsole console;
  drawEnvelope(console);
  // Ctrl-B goes back to the start; "xy" is still a batch when input ends.
  GroupedKeyboard keyboard(console, Script{}.type("abcdef\x02xy").groups, false);
  try {
    enterAddressLine(console, keyboard, 3);
    FAIL() << "readLine returned";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, code::inputPastEnd);
    EXPECT_EQ(error.step, Step::EnterLine3);
  }
  EXPECT_EQ(cellsFrom(console, {14, fieldColumn}, 6), "xycdef");
  EXPECT_EQ(cursorOf(console), (ScreenPosition{14, fieldColumn + 6}));
  EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
}

TEST(LineEditorBreak, BreakKeysGoToTheEndOfTheTextAndEndTheProgram) {
  struct BreakCase {
    Script before;
    std::string text;
  };
  const BreakCase cases[] = {
      {Script{}.type("abc").press(key(KeyId::Home)), "abc"},
      {Script{}.type("ab").press(key(KeyId::Home)).press(key(KeyId::Insert)).type("c"), "cab"},
  };
  for (Key breakKey : {ctrlC, key(KeyId::Break)}) {
    for (const BreakCase& c : cases) {
      SCOPED_TRACE(c.text);
      TextConsole console;
      drawEnvelope(console);
      GroupedKeyboard keyboard(console, Script{c.before}.press(breakKey).groups);
      EXPECT_THROW(enterAddressLine(console, keyboard, 1), BreakEnding);
      EXPECT_EQ(picture(console, 12, fieldColumn, 65), field(c.text));
      EXPECT_EQ(cursorOf(console), (ScreenPosition{12, fieldColumn + 3}));
      EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
    }
  }
}

TEST(LineEditorBreak, AWaitingBatchGoesInBeforeTheBreak) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard keyboard(console,
                           Script{}.together({characterKey('x'), characterKey('y'), characterKey('z'), ctrlC}).groups);
  EXPECT_THROW(enterAddressLine(console, keyboard, 1), BreakEnding);
  EXPECT_EQ(picture(console, 12, fieldColumn, 65), field("xyz"));
  EXPECT_EQ(cursorOf(console), (ScreenPosition{12, fieldColumn + 3}));
}

TEST(LineEditorCursor, ShownOnlyWhileAKeyIsAwaitedInTheShapeOfTheMode) {
  TextConsole console;
  drawEnvelope(console);
  Script script = Script{}.type("a").press(key(KeyId::Insert)).type("b").press(ctrlKey('R')).press(enterKey);
  GroupedKeyboard keyboard(console, script.groups);
  enterAddressLine(console, keyboard, 1);

  std::vector<CursorShape> shapes;
  for (const WaitSnapshot& wait : keyboard.waits) shapes.push_back(wait.shape);
  using enum CursorShape;
  EXPECT_EQ(shapes, (std::vector{Underline, Underline, LowerHalf, LowerHalf, Underline}));
  EXPECT_EQ(console.cursorShape(), Hidden);
}

// One text for both calls, as the dialogue types each envelope's line
// into the last one's, seen and unseen, from the console and redirected.
TEST(LineEditorCursor, EveryCallStartsInOvertypeWithAnEmptyText) {
  for (const bool unseen : {false, true}) {
    for (const bool fromConsole : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (unseen ? "unseen" : "seen")
                                        << (fromConsole ? ", console" : ", redirected"));
      TextConsole console;
      drawEnvelope(console);
      if (unseen) console.stopKeepingCells();
      std::string text = "left from before";
      GroupedKeyboard first(console, Script{}.type("ab").press(key(KeyId::Insert)).press(enterKey).groups, fromConsole);
      readLine(console, first, promptOf(1), Step::EnterLine1, text);
      EXPECT_EQ(text, "ab");
      GroupedKeyboard second(console, Script{}.type("c").press(enterKey).groups, fromConsole);
      readLine(console, second, promptOf(2), Step::EnterLine2, text);
      EXPECT_EQ(text, "c");
      if (!unseen) {
        EXPECT_EQ(second.waits.front().shape, CursorShape::Underline);
      }
    }
  }
}

const std::string legendText = "1       2       3       4       5       6       7       8       9       10      ";

TEST(LineEditorLegend, CtrlTSwitchesTheLegendAndTheFlagOutlastsTheCall) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard first(console, Script{}.press(ctrlT).type("a").press(enterKey).groups);
  enterAddressLine(console, first, 1);
  EXPECT_TRUE(console.legendShown());
  EXPECT_EQ(picture(console, 25, 1, 80), legendText);

  GroupedKeyboard second(console, Script{}.type("b").press(enterKey).groups);
  enterAddressLine(console, second, 2);
  EXPECT_TRUE(console.legendShown());
  EXPECT_EQ(picture(console, 25, 1, 80), legendText);

  GroupedKeyboard third(console, Script{}.press(ctrlT).press(enterKey).groups);
  enterAddressLine(console, third, 3);
  EXPECT_FALSE(console.legendShown());
  EXPECT_EQ(picture(console, 25, 1, 80), std::string(80, ' '));
}

TEST(LineEditorLegend, CtrlTTwiceLeavesRow25BlankInTheColoursInForce) {
  TextConsole console;
  drawEnvelope(console);
  GroupedKeyboard keyboard(console, Script{}.type("ab").press(ctrlT).press(ctrlT).press(enterKey).groups);
  EXPECT_EQ(enterAddressLine(console, keyboard, 1), "ab");
  EXPECT_FALSE(console.legendShown());
  EXPECT_EQ(picture(console, 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(picture(console, 12, fieldColumn, 65), field("ab"));
}

}  // namespace
}  // namespace quimbrel::testing
