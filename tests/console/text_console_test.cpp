// The console model: output with the "after the row" state, the text window
// of rows 1 to 24 over a fixed row 25, clearing, moving left and the
// teletype output of the error report.

#include "console/text_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quimbrel {
namespace {

std::string rowText(const TextConsole& console, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) text += static_cast<char>(console.cell(row, column).glyph);
  return text;
}

// Each row shows its own number, so a scroll shows in every row.
void numberRows(TextConsole& console) {
  for (int row = 1; row <= screenRows; ++row) {
    console.placeCursor(row, 1, Step::EnterLine1);
    console.writeText("row " + std::to_string(row));
  }
}

std::string numbered(int row) {
  return ("row " + std::to_string(row)).append(80 - 4 - std::to_string(row).size(), ' ');
}

struct Cursor {
  int row;
  int column;
  bool afterRow;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

Cursor cursorOf(const TextConsole& console) {
  return {console.cursorRow(), console.cursorColumn(), console.cursorAfterRow()};
}

TEST(TextConsole, AFreshModelIsUnwrittenAndEveryVisibleChangeCounts) {
  TextConsole console;
  EXPECT_EQ(console.version(), 0u);
  EXPECT_EQ(console.cell(25, 80), Cell{});
  console.setColours(blackOnGrey);
  EXPECT_EQ(console.version(), 0u) << "colours alone change nothing on the screen";
  std::uint64_t last = console.version();
  const std::vector<void (*)(TextConsole&)> changes = {
      [](TextConsole& c) { c.writeChar('a'); },
      [](TextConsole& c) { c.placeCursor(3, 3, Step::EnterLine1); },
      [](TextConsole& c) { c.setCursorShape(CursorShape::Underline); },
      [](TextConsole& c) { c.bell(); },
      [](TextConsole& c) { c.writeTeletype('\r'); },
      [](TextConsole& c) { c.setLegendShown(true); },
      [](TextConsole& c) { c.clear(); },
  };
  for (const auto& change : changes) {
    change(console);
    EXPECT_GT(console.version(), last);
    last = console.version();
  }
}

TEST(TextConsole, AfterColumn80TheNextCharacterGoesToTheNextRowScrollingFromRow24Or25) {
  struct Case {
    int row;
    int landsOnRow;
    bool scrolls;
  };
  for (const Case& c : {Case{3, 4, false}, Case{24, 24, true}, Case{25, 24, true}}) {
    TextConsole console;
    numberRows(console);
    console.setColours(blackOnGrey);
    console.placeCursor(c.row, 1, Step::EnterLine1);
    console.writeText(std::string(80, 'x'));
    EXPECT_EQ(cursorOf(console), (Cursor{c.row, 80, true})) << "row " << c.row;
    EXPECT_EQ(rowText(console, c.row < 25 ? c.row + 1 : 24), numbered(c.row < 25 ? c.row + 1 : 24))
        << "nothing moves before the next character";
    console.writeChar('y');
    EXPECT_EQ(cursorOf(console), (Cursor{c.landsOnRow, 2, false})) << "row " << c.row;
    EXPECT_EQ(console.cell(c.landsOnRow, 1), (Cell{'y', blackOnGrey}));
    EXPECT_EQ(rowText(console, 1), numbered(c.scrolls ? 2 : 1)) << "row " << c.row;
    EXPECT_EQ(rowText(console, 25), c.row == 25 ? std::string(80, 'x') : numbered(25)) << "row 25 never scrolls";
  }
}

TEST(TextConsole, ScrollingMovesRows1To24AndBlanksRow24InTheColoursInForce) {
  TextConsole console;
  numberRows(console);
  console.setColours(blackOnGrey);
  console.scrollWindowUp();
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(rowText(console, row), numbered(row + 1));
  for (int column = 1; column <= screenColumns; ++column) EXPECT_EQ(console.cell(24, column), (Cell{' ', blackOnGrey}));
  EXPECT_EQ(rowText(console, 25), numbered(25));
  EXPECT_EQ(console.cell(25, 1).colours, greyOnBlack);
}

TEST(TextConsole, ClearingBlanksTheScreenAndKeepsToTheLegend) {
  for (const bool legend : {false, true}) {
    TextConsole console;
    numberRows(console);
    console.setCursorShape(CursorShape::LowerHalf);
    console.setLegendShown(legend);
    console.setColours(blackOnGrey);
    console.clear();
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        ASSERT_EQ(console.cell(row, column), (Cell{' ', blackOnGrey})) << row << "," << column;
      }
    }
    std::string expectedLegend(80, ' ');
    if (legend) {
      for (int key = 1; key <= 9; ++key)
        expectedLegend[static_cast<std::size_t>((key - 1) * 8)] = static_cast<char>('0' + key);
      expectedLegend.replace(72, 2, "10");
    }
    EXPECT_EQ(rowText(console, 25), expectedLegend);
    EXPECT_EQ(console.cell(25, 80).colours, blackOnGrey);
    EXPECT_EQ(cursorOf(console), (Cursor{1, 1, false}));
    EXPECT_EQ(console.cursorShape(), CursorShape::Hidden);
  }
}

TEST(TextConsole, MovingLeftCrossesRowsAndStopsAtTheTopLeft) {
  struct Case {
    int row;
    int column;
    bool afterRow;
    Cursor expected;
  };
  const std::vector<Case> cases = {
      {5, 10, false, {5, 9, false}},
      {5, 1, false, {4, 80, false}},
      {5, 80, true, {5, 80, false}},
      {1, 1, false, {1, 1, false}},
  };
  for (const Case& c : cases) {
    TextConsole console;
    console.placeCursor(c.row, c.afterRow ? 79 : c.column, Step::EnterLine1);
    if (c.afterRow) console.writeText("ab");
    console.moveLeft();
    EXPECT_EQ(cursorOf(console), c.expected) << c.row << "," << c.column;
  }
}

TEST(TextConsole, PlacingTheCursorOutsideTheConsoleIsIllegalFunctionCallAtTheStep) {
  struct Case {
    int placementColumns;
    int row;
    int column;
    bool legal;
  };
  const std::vector<Case> cases = {
      {80, 1, 1, true},  {80, 25, 80, true}, {80, 0, 1, false}, {80, 26, 1, false},
      {80, 1, 0, false}, {80, 1, 81, false}, {40, 6, 40, true}, {40, 6, 63, false},
  };
  for (const Case& c : cases) {
    TextConsole console;
    console.setPlacementColumns(c.placementColumns);
    try {
      console.placeCursor(c.row, c.column, Step::PlaceStampBoxCursor);
      EXPECT_TRUE(c.legal) << c.row << "," << c.column << " in " << c.placementColumns;
      EXPECT_EQ(cursorOf(console), (Cursor{c.row, c.column, false}));
    } catch (const FatalError& error) {
      EXPECT_FALSE(c.legal) << c.row << "," << c.column << " in " << c.placementColumns;
      EXPECT_EQ(error.code, code::illegalFunctionCall);
      EXPECT_EQ(error.step, Step::PlaceStampBoxCursor);
      EXPECT_EQ(cursorOf(console), (Cursor{1, 1, false})) << "the cursor stays";
    }
  }
}

TEST(TextConsole, TeletypeOutputTakesCarriageReturnLineFeedAndBell) {
  TextConsole console;
  numberRows(console);
  console.placeCursor(23, 10, Step::EnterLine1);
  for (char byte : std::string("ab\rc\nd\a")) console.writeTeletype(static_cast<std::uint8_t>(byte));
  EXPECT_EQ(rowText(console, 23).substr(0, 12), "cow 23   ab ");
  EXPECT_EQ(rowText(console, 24).substr(0, 6), "rdw 24");
  EXPECT_EQ(console.bellCount(), 1u);
  EXPECT_EQ(cursorOf(console), (Cursor{24, 3, false}));
  // A line feed on row 24 scrolls the window; row 25 stays.
  console.writeTeletype('\n');
  EXPECT_EQ(cursorOf(console), (Cursor{24, 3, false}));
  EXPECT_EQ(rowText(console, 23).substr(0, 3), "rdw");
  EXPECT_EQ(rowText(console, 24), std::string(80, ' '));
  EXPECT_EQ(rowText(console, 25), numbered(25));
}

// A headless run drops the cells; everything else it relies on, the cursor
// through wraps and scrolls, the failing placements and the version, stays.
TEST(TextConsole, WithoutItsCellsTheCursorAndTheRulesStayTheSame) {
  const auto drive = [](TextConsole& console, std::vector<Cursor>& cursors) {
    const auto note = [&] { cursors.push_back(cursorOf(console)); };
    console.placeCursor(23, 70, Step::EnterLine1);
    console.writeText(std::string(11, 'x'));
    note();
    console.writeText(std::string(100, 'y'));
    note();
    console.writeRun('z', 170);
    note();
    console.writeChar('w');
    console.moveLeft();
    console.moveLeft();
    note();
    for (char byte : std::string("a\rb\n\nc")) console.writeTeletype(static_cast<std::uint8_t>(byte));
    note();
    console.setLegendShown(true);
    console.scrollWindowUp();
    console.endLine();
    note();
    console.clear();
    note();
    console.setPlacementColumns(40);
    EXPECT_THROW(console.placeCursor(5, 41, Step::EnterLine2), FatalError);
    note();
  };
  TextConsole kept;
  std::vector<Cursor> keptCursors;
  drive(kept, keptCursors);
  TextConsole dropped;
  dropped.placeCursor(2, 1, Step::EnterLine1);
  dropped.writeText("before");
  dropped.stopKeepingCells();
  const std::uint64_t versionBefore = dropped.version();
  std::vector<Cursor> droppedCursors;
  drive(dropped, droppedCursors);
  EXPECT_EQ(droppedCursors, keptCursors);
  EXPECT_EQ(dropped.version() - versionBefore, kept.version());
  EXPECT_EQ(rowText(dropped, 2).substr(0, 7), "before ") << "the cells stay as they were";
  EXPECT_EQ(rowText(dropped, 25), std::string(80, ' '));
}

}  // namespace
}  // namespace quimbrel
