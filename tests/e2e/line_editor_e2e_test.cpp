// The line editor through a real terminal: the keys as an xterm sends
// them, the cells and the cursor the terminal shows, and the line as it
// reaches the printer.

#include <algorithm>
#include <csignal>
#include <vector>

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

using KeyList = std::vector<std::string>;

const std::string otherLines = "2\r3\r4\r5\r";

// Each key in a write of its own, as typed by hand, answered before the next.
void typeKeys(PtySession& s, const KeyList& keyList) {
  for (const std::string& key : keyList) {
    s.type(key);
    s.waitQuiet(std::chrono::milliseconds(30));
  }
}

KeyList times(int count, std::string_view key) { return KeyList(static_cast<std::size_t>(count), std::string(key)); }

KeyList joined(std::initializer_list<KeyList> parts) {
  KeyList all;
  for (const KeyList& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Where the cursor stands at an index of line 1's text (from row 12, column 34).
int rowOfIndex(int index) { return 12 + (33 + index) / screenColumns; }
int columnOfIndex(int index) { return (33 + index) % screenColumns + 1; }

void expectCursorAtIndex(const VirtualScreen& screen, int index) {
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorRow(), rowOfIndex(index));
  EXPECT_EQ(screen.cursorColumn(), columnOfIndex(index));
}

const std::string pasted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

struct EditCase {
  std::string name;
  KeyList keys;
  std::string text;     // as returned
  std::size_t covered;  // the most cells the text ever covered
  int cursorIndex;
  friend void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }
};

const EditCase editCases[] = {
    {"ArrowsInsertDeleteAndBackspace",
     joined({{"Main Street", std::string(keys::home), std::string(keys::insert), "12 Old ", std::string(keys::end),
              std::string(keys::ctrlLeft)},
             times(7, keys::del),
             {"Rd"},
             times(2, keys::backspace),
             {"Road"},
             times(4, keys::left),
             times(5, keys::right)}),
     "12 Old Main Road ", 18, 17},
    // Words are letters and digits; the hyphen and the blank part them.
    {"WordMoves",
     joined({{"A-1 Main"},
             times(2, keys::ctrlLeft),
             {"2"},
             times(2, keys::ctrlRight),
             {"e"},
             times(3, keys::ctrlLeft),
             {"B"}}),
     "B-2 Maine", 9, 1},
    {"HomeEndAndInsertModeEndedByLeft",
     {"world", std::string(keys::home), std::string(keys::insert), "hello ", std::string(keys::end), "!",
      std::string(keys::insert), std::string(keys::left), "?"},
     "hello world?",
     12,
     12},
    // Stops every 8 places of the text; over the text in overtype, pushing
    // it on in insert mode.
    {"TabStops",
     {"ab", std::string(keys::tab), "c", std::string(keys::tab), "d", std::string(keys::home), std::string(keys::tab),
      std::string(keys::insert), std::string(keys::tab)},
     std::string(16, ' ') + "c" + std::string(7, ' ') + "d",
     25,
     16},
    // The pasted block arrives in one write; the character after the
    // cursor is pushed on past the end of the row.
    {"PasteInsertedAcrossTheRowEnd",
     {"Pasted: <>", std::string(keys::left), std::string(keys::insert), pasted},
     "Pasted: <" + pasted + ">",
     50,
     49},
};

class LineEditorTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  // The rest of the address, Y, and the job as the printer receives it.
  static void expectPrinted(PtySession& s, const std::string& firstLine) {
    s.type(std::string(keys::enter) + otherLines);
    s.waitUntil([&] { return showsConfirmation(s.screen()); }, "OK to Print Y/N");
    press(s, "y");
    waitForAnotherEnvelope(s);
    EXPECT_EQ(printable(s.printerBytes()), printable(usualJob({firstLine, "2", "3", "4", "5"})));
  }
};

class EditTest : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

// Cells the text no longer covers are blanks in its colours; the shading
// does not come back.
TEST_P(EditTest, TheKeysShapeTheLineOnTheScreenAndOnThePrinter) {
  const EditCase& edit = GetParam();
  PtySession& s = startProgram();
  typeKeys(s, edit.keys);
  ExpectedScreen expected = freshForm();
  std::string cells = edit.text;
  cells.resize(edit.covered, ' ');
  expected.write(12, 34, blackOnGrey, cells);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectCursorAtIndex(s.screen(), edit.cursorIndex);
  EXPECT_EQ(s.screen().bells(), 0);
  expectPrinted(s, edit.text);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditTest, ::testing::ValuesIn(editCases),
                         [](const auto& info) { return info.param.name; });

// A long line edited at its front, in its middle and at its end, drawn
// through each terminal type's own strings: xterm's repeats, erases and
// shifts cells; the Linux console's has no repeat; screen's has neither
// repeat nor erase, and erases in the terminal's own colours; a type
// without an entry is drawn by the built-in description.
class LongLineTest : public LineEditorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LongLineTest, EditsAnywhereInTheLineShowTheLineCellForCell) {
  struct Step {
    const char* name;
    KeyList keys;
    std::string text;
    std::size_t covered;
    int cursorIndex;
  };
  std::string line;
  while (line.size() < 200) line += "Ada Example, 1 Main Street, Springfield ";
  line.resize(200);
  const std::string home(keys::home), insert(keys::insert), del(keys::del);
  // The moves to the middle typed ahead in one write.
  std::string rights;
  for (int i = 0; i < 100; ++i) rights += keys::right;
  const std::vector<Step> steps = {
      {"pasted", {line}, line, 200, 200},
      {"an insert at the front", {home, insert, "x"}, "x" + line, 201, 1},
      {"a delete at the front", {home, del}, line, 201, 0},
      {"an insert in the middle", {rights, insert, "y"}, line.substr(0, 100) + "y" + line.substr(100), 201, 101},
      {"a delete in the middle", {std::string(keys::left), del}, line, 201, 100},
      {"Backspace at the end", joined({{std::string(keys::end)}, times(3, keys::backspace)}), line.substr(0, 197), 201,
       197},
  };
  LaunchOptions options = programOptions();
  options.environment["TERM"] = GetParam();
  PtySession& s = startProgram(options);
  for (const Step& step : steps) {
    typeKeys(s, step.keys);
    ExpectedScreen expected = freshForm();
    std::string cells = step.text;
    cells.resize(step.covered, ' ');
    expected.write(12, 34, blackOnGrey, cells);
    EXPECT_TRUE(showsScreen(s.screen(), expected)) << "after " << step.name;
    expectCursorAtIndex(s.screen(), step.cursorIndex);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, LongLineTest,
                         ::testing::Values("xterm-256color", "linux", "screen", "quimbrel-no-entry"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(LineEditorTest, TheCursorShapeTellsTheMode) {
  PtySession& s = startProgram();
  const VirtualScreen& screen = s.screen();
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Underline);
  press(s, keys::insert);
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Block);
  press(s, "ab");
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Block);
  press(s, keys::left);
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Underline);
  press(s, keys::insert);
  press(s, keys::insert);
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Underline);
  EXPECT_TRUE(screen.cursorVisible());
  // Every line starts in overtype mode.
  press(s, keys::insert);
  press(s, keys::enter);
  EXPECT_TRUE(awaitsLine(screen, 2));
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Underline);
}

// The legend is written in the colours in force and blanked in them; the
// text and the cursor stay. It outlasts the line and every clear.
// The terminal had turned the Enter typed before the start into a line
// feed; it still ends line 1.
TEST_F(LineEditorTest, KeysTypedBeforeTheStartAreTakenAsTyped) {
  LaunchOptions options = programOptions();
  options.typedBeforeStart = "one\rtwo";
  PtySession& s = launch(options);
  s.waitUntil([&] { return s.screen().text(13, 34, 3) == "two"; }, "line 2 typed");
  ExpectedScreen expected = freshForm();
  expected.write(12, 34, blackOnGrey, "one");
  writePrompt(expected, 2);
  expected.write(13, 34, blackOnGrey, "two");
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  EXPECT_EQ(s.screen().cursorRow(), 13);
  EXPECT_EQ(s.screen().cursorColumn(), 37);
}

TEST_F(LineEditorTest, CtrlTShowsAndHidesTheLegend) {
  PtySession& s = startProgram();
  press(s, "abc");
  ExpectedScreen expected = freshForm();
  expected.write(12, 34, blackOnGrey, "abc");

  press(s, keys::ctrl('t'));
  expected.write(25, 1, blackOnGrey, legendRow());
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectCursorAtIndex(s.screen(), 3);

  press(s, keys::ctrl('t'));
  expected.repeat(25, 1, blackOnGrey, ' ', screenColumns);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectCursorAtIndex(s.screen(), 3);

  press(s, keys::ctrl('t'));
  expectPrinted(s, "abc");
  EXPECT_EQ(s.screen().rowText(25), legendRow());
  press(s, "y");
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "a fresh form");
  EXPECT_EQ(s.screen().rowText(25), legendRow());
}

// Overtype at the end and insert anywhere are refused past 255 characters,
// with one bell and nothing entered; a batch typed ahead is refused whole.
TEST_F(LineEditorTest, TheLineHoldsAtMost255CharactersAndTheBellSaysNoMore) {
  std::string text;
  while (text.size() < 250) text += "0123456789";
  PtySession& s = startProgram();
  press(s, text);
  const VirtualScreen& screen = s.screen();
  EXPECT_EQ(screen.bells(), 0);

  press(s, "vwxyz!");
  EXPECT_EQ(screen.bells(), 1);
  expectCursorAtIndex(screen, 250);
  typeKeys(s, {"v", "w", "x", "y", "z", "!"});
  EXPECT_EQ(screen.bells(), 2);
  text += "vwxyz";

  typeKeys(s, {std::string(keys::home), std::string(keys::insert), "a"});
  EXPECT_EQ(screen.bells(), 3);
  typeKeys(s, {std::string(keys::insert), "a"});
  EXPECT_EQ(screen.bells(), 3);
  text[0] = 'a';
  typeKeys(s, {std::string(keys::end), std::string(keys::right), std::string(keys::tab)});
  EXPECT_EQ(screen.bells(), 5);

  ExpectedScreen expected = freshForm();
  expected.write(12, 34, blackOnGrey, text);
  EXPECT_TRUE(showsScreen(screen, expected));
  expectCursorAtIndex(screen, 255);
  expectPrinted(s, text);
}

struct GlyphlessCase {
  std::string name;
  KeyList keys;
  std::string text;  // in code page 437
  int bells;
  friend void PrintTo(const GlyphlessCase& c, std::ostream* out) { *out << c.name; }
};

// "São Łódź €": ã, Ł, ź and € have no glyph in code page 437 (ó has), so
// each is refused with the bell and the others go in, typed one by one or
// in one write.
const GlyphlessCase glyphlessCases[] = {
    // clang-format off
    {"TypedOneByOne", {"S", "\xc3\xa3", "o", " ", "\xc5\x81", "\xc3\xb3", "d", "\xc5\xba", " ", "\xe2\x82\xac"},
     "So \xa2" "d ", 4},
    {"PastedInOneWrite", {"S\xc3\xa3o \xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x82\xac"}, "So \xa2" "d ", 4},
    // clang-format on
    {"AnEmojiAlone", {"\xf0\x9f\x98\x80"}, "", 1},
};

class GlyphlessTest : public LineEditorTest, public ::testing::WithParamInterface<GlyphlessCase> {};

TEST_P(GlyphlessTest, CharactersWithoutAGlyphAreRefusedWithTheBell) {
  const GlyphlessCase& typed = GetParam();
  PtySession& s = startProgram();
  typeKeys(s, typed.keys);
  ExpectedScreen expected = freshForm();
  expected.write(12, 34, blackOnGrey, typed.text);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectCursorAtIndex(s.screen(), static_cast<int>(typed.text.size()));
  EXPECT_EQ(s.screen().bells(), typed.bells);
  expectPrinted(s, typed.text);
}

INSTANTIATE_TEST_SUITE_P(Keys, GlyphlessTest, ::testing::ValuesIn(glyphlessCases),
                         [](const auto& info) { return info.param.name; });

struct BreakCase {
  std::string name;
  std::vector<std::string> linesBefore;  // entered before the break
  KeyList keys;                          // on the line that breaks
  std::string text;                      // that line's text
  bool fromOutside;                      // SIGINT, else Ctrl-C
  int keyPromptRow;
  friend void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }
};

// Keys typed after the break are discarded, not entered.
const BreakCase breakCases[] = {
    // clang-format off
    {"CtrlCWithTheCursorInTheText", {}, joined({{"Ada Example"}, times(3, keys::left), {keys::ctrl('c') + "zz"}}),
     "Ada Example", false, 13},
    // clang-format on
    {"CtrlBreakFromOutside", {}, joined({{"Ada Example"}, times(3, keys::left)}), "Ada Example", true, 13},
    {"CtrlCOnALineRunOnPastTheRow", {"Ada"}, {std::string(50, 'x'), keys::ctrl('c')}, std::string(50, 'x'), false, 15},
};

class BreakTest : public LineEditorTest, public ::testing::WithParamInterface<BreakCase> {};

// "*Break*" right after the text, where End would put the cursor; the key
// prompt on the row below; nothing printed.
TEST_P(BreakTest, EndsWithBreakAfterTheTextAndTheKeyPrompt) {
  const BreakCase& breaking = GetParam();
  PtySession& s = startProgram();
  for (const std::string& line : breaking.linesBefore) s.type(line + std::string(keys::enter));
  typeKeys(s, breaking.keys);
  if (breaking.fromOutside) ::kill(s.pid(), SIGINT);
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");

  ExpectedScreen expected = freshForm();
  int line = 1;
  for (const std::string& entered : breaking.linesBefore) {
    writePrompt(expected, line);
    expected.write(11 + line++, 34, blackOnGrey, entered);
  }
  writePrompt(expected, line);
  expected.write(11 + line, 34, blackOnGrey, breaking.text + "*Break*");
  expected.write(breaking.keyPromptRow, 1, blackOnGrey, keyPrompt);
  EXPECT_TRUE(showsScreen(s.screen(), expected));
  expectEndAfterKey(s);
  EXPECT_EQ(s.printerBytes(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakTest, ::testing::ValuesIn(breakCases),
                         [](const auto& info) { return info.param.name; });

// The jobs these tests expect are built from the job stream table; the
// sample job written out byte for byte checks the builder.
TEST(UsualJobTest, SpellsTheSampleJob) {
  EXPECT_EQ(printable(usualJob(sampleAddress)), printable("\x1b(s1P\r\n"
                                                          "\x1b(s4101T\r\n"
                                                          "\x1b&l1O\r\n"
                                                          "\r\n\r\n\r\n"
                                                          "\x1b&a 10 L\r\n"
                                                          "Ada Example\r\n"
                                                          "1 Main Street\r\n"
                                                          "Springfield\r\n"
                                                          "\r\n"
                                                          "USA\r\n"
                                                          "\x1b&l0H\r\n"
                                                          "\x1b"
                                                          "E\r\n"));
}

}  // namespace
}  // namespace quimbrel::e2e
