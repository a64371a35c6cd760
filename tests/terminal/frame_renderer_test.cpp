// The renderer's bytes fed into a terminal emulator: what a user would see
// must be the model, cell for cell, with the cursor where the model has it,
// at a cost of almost nothing when little changed.

#include "terminal/frame_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "screen_checks.h"

namespace quimbrel::testing {
namespace {

using namespace std::string_literals;

TerminalCapabilities terminalType(const char* name) { return loadTerminfo(name).value(); }

TerminalCapabilities xterm() { return terminalType("xterm-256color"); }

// A renderer and the emulator it draws on, of one size.
struct Screen {
  Screen(TerminalCapabilities capabilities, int rows = screenRows, int columns = screenColumns)
      : rows(rows),
        columns(columns),
        renderer(capabilities, rows, columns),
        terminal(rows, columns, {.utf8 = capabilities.utf8}) {}

  std::string present(const TextConsole& model) {
    std::string bytes = renderer.frame(model);
    terminal.feed(bytes);
    return bytes;
  }

  int rows;
  int columns;
  FrameRenderer renderer;
  VirtualScreen terminal;
};

TEST(FrameRenderer, TheHarnessSeesAnAlternateScreenAndAScroll) {
  // The checks of showsModel could not fail if the emulator never reported these.
  const TerminalCapabilities terminfo = xterm();
  VirtualScreen terminal(screenRows, screenColumns);
  terminal.feed("\x1b[?1049h\x1b[25;1H\r\n");
  EXPECT_TRUE(terminal.altScreenEverEntered());
  VirtualScreen plain(screenRows, screenColumns);
  plain.feed("\x1b[25;1H\r\n");
  EXPECT_EQ(plain.scrolledLines(), 1);
}

// The terminal keeps what it showed; only its cursor is hidden, once.
TEST(FrameRenderer, AModelNeverWrittenToDrawsNothing) {
  TextConsole model;
  FrameRenderer renderer(xterm(), screenRows, screenColumns);
  EXPECT_EQ(renderer.frame(model), renderer.capabilities().hideCursor);
  EXPECT_EQ(renderer.frame(model), "");
}

TEST(FrameRenderer, EachFrameLeavesTheTerminalShowingTheModel) {
  struct Change {
    const char* name;
    std::function<void(TextConsole&)> apply;
  };
  const std::vector<Change> changes = {
      {"the form", drawForm},
      {"every glyph", drawEveryGlyph},
      {"typing", [](TextConsole& c) { c.writeText("Ann \x01 Example"); }},
      {"bright and other colours",
       [](TextConsole& c) {
         c.setColours({15, 1});
         writeAt(c, 24, 70, "bright");
         c.setColours({3, 4});
         c.writeText("!");
       }},
      {"row 80 and after the row", [](TextConsole& c) { writeAt(c, 13, 75, "abcdef"); }},
      // clang-format off
      {"back over the row end", [](TextConsole& c) { c.moveLeft(); c.moveLeft(); c.writeChar('X'); }},
      // clang-format on
      {"the legend", [](TextConsole& c) { c.setLegendShown(true); }},
      {"scrolling the window",
       [](TextConsole& c) {
         c.placeCursor(24, 1, Step::PlaceStampBoxCursor);
         for (char byte : "\r\nover\r\nand over"s) c.writeTeletype(static_cast<std::uint8_t>(byte));
       }},
      // clang-format off
      {"clear in black on grey", [](TextConsole& c) { c.setColours(blackOnGrey); c.clear(); }},
      // clang-format on
      {"another envelope",
       [](TextConsole& c) {
         c.setColours(greyOnBlack);
         writeAt(c, 20, 10, "Another Envelope Y/N");
       }},
  };
  TextConsole model;
  Screen screen(xterm());
  for (const Change& change : changes) {
    change.apply(model);
    screen.present(model);
    EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns)) << "after " << change.name;
  }
}

TEST(FrameRenderer, ScatteredChangesOverManyFramesStayExact) {
  // Moves of every kind (absolute, along the row, over cells written again)
  // and pen changes between them, on a screen that keeps changing.
  const Colours pairs[] = {greyOnBlack, blackOnGrey, {15, 1}, {2, 0}};
  const std::uint8_t glyphs[] = {' ', 'a', 'Z', 0xDB, 0xB0, 0xC4, 0x01, 0xFF};
  std::mt19937 random(437);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  TextConsole model;
  drawForm(model);
  Screen screen(xterm());
  screen.present(model);
  for (int frame = 0; frame < 300; ++frame) {
    const int row = pick(1, screenRows);
    const int changes = pick(1, 6);
    for (int i = 0; i < changes; ++i) {
      model.setColours(pairs[pick(0, 3)]);
      model.placeCursor(pick(0, 2) == 0 ? pick(1, screenRows) : row, pick(1, screenColumns), Step::EnterLine1);
      model.writeChar(glyphs[pick(0, 7)]);
    }
    screen.present(model);
    ASSERT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns)) << "frame " << frame;
  }
}

// A line of text typed over the first field and on across the rows, as the
// line editor shows it: cells it no longer covers are blanks in its colours.
void showLine(TextConsole& model, const std::string& text, std::size_t covered, std::size_t cursor) {
  std::string cells = text;
  cells.resize(std::max(covered, text.size()), ' ');
  model.setColours(blackOnGrey);
  writeAt(model, 12, 34, cells);
  model.placeCursor(12 + static_cast<int>(33 + cursor) / screenColumns,
                    static_cast<int>(33 + cursor) % screenColumns + 1, Step::EnterLine1);
}

std::string longLine(std::size_t length) {
  std::string line;
  while (line.size() < length) line += "Ada Example, 1 Main Street, Springfield ";
  return line.substr(0, length);
}

struct Description {
  const char* name;
  TerminalCapabilities capabilities;
};

// The terminal types the tests meet, and xterm's without each string the
// renderer may use: the emulator here knows them all, so every way round
// a missing one is drawn on it too.
std::vector<Description> descriptions() {
  const auto without = [](std::function<void(TerminalCapabilities&)> remove) {
    TerminalCapabilities c = xterm();
    remove(c);
    return c;
  };
  TerminalCapabilities lineFeedReturns = xterm();
  lineFeedReturns.newLineReturns = true;
  return {
      {"xterm-256color", xterm()},
      {"tmux-256color", terminalType("tmux-256color")},
      {"linux", terminalType("linux")},
      {"vt100", terminalType("vt100")},
      {"xterm without rep", without([](TerminalCapabilities& c) { c.repeatGlyph.clear(); })},
      {"xterm without ech and el", without([](TerminalCapabilities& c) {
         c.eraseCells.clear();
         c.clearToLineEnd.clear();
       })},
      {"xterm without bce", without([](TerminalCapabilities& c) { c.backColourErase = false; })},
      {"xterm without ich and dch", without([](TerminalCapabilities& c) {
         c.insertCells.clear();
         c.deleteCells.clear();
         c.deleteCell.clear();
       })},
      {"xterm without a usable carriage return",
       without([](TerminalCapabilities& c) { c.carriageReturnKept = false; })},
      {"xterm behind a tty that returns on a line feed", lineFeedReturns},
  };
}

TEST(FrameRenderer, EveryDescriptionShowsTheModelThroughEditsOfALongLine) {
  struct Edit {
    const char* name;
    std::function<void(TextConsole&)> apply;
  };
  const std::string line = longLine(200);
  const auto inserted = [&line](std::size_t at, char c) { return line.substr(0, at) + c + line.substr(at); };
  const std::vector<Edit> edits = {
      {"the form", drawForm},
      {"a 200-character line", [&](TextConsole& m) { showLine(m, line, 0, 200); }},
      {"an insert at the front", [&](TextConsole& m) { showLine(m, inserted(0, 'x'), 0, 1); }},
      {"the insert deleted", [&](TextConsole& m) { showLine(m, line, 201, 0); }},
      {"an insert in the middle", [&](TextConsole& m) { showLine(m, inserted(100, 'y'), 0, 101); }},
      {"a delete in the middle",
       [&](TextConsole& m) { showLine(m, line.substr(0, 100) + line.substr(101), 201, 100); }},
      {"three deleted at the front", [&](TextConsole& m) { showLine(m, line.substr(4), 201, 0); }},
      {"the line typed again", [&](TextConsole& m) { showLine(m, line, 0, 200); }},
      {"Backspace at the end", [&](TextConsole& m) { showLine(m, line.substr(0, 199), 200, 199); }},
      // clang-format off
      {"the screen cleared", [](TextConsole& m) { m.setColours(greyOnBlack); m.clear(); }},
      // clang-format on
      {"the form again", drawForm},
  };
  for (const Description& description : descriptions()) {
    const Video video = description.capabilities.colourCount < 8 ? Video::Monochrome : Video::Colour;
    TextConsole model;
    Screen screen(description.capabilities);
    if (description.capabilities.newLineReturns) screen.terminal.feed("\x1b[20h");
    for (const Edit& edit : edits) {
      edit.apply(model);
      screen.present(model);
      EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns, video))
          << description.name << ", after " << edit.name;
    }
  }
}

// What the terminal offers saves most of the bytes: a run of one glyph sent
// once and repeated, blanks erased, a line's cells shifted on each row.
TEST(FrameRenderer, RepeatsErasesAndShiftsWhereTheTerminalCan) {
  struct Case {
    const char* name;
    std::function<void(TextConsole&)> before;
    std::function<void(TextConsole&)> change;
    std::function<void(TerminalCapabilities&)> remove;  // what it costs without
    std::size_t most;                                   // bytes, at most
    std::size_t leastWithout;                           // bytes without, at least
  };
  const std::string line = longLine(200);
  const auto nothing = [](TextConsole&) {};
  const std::vector<Case> cases = {
      {"a row of 73 equals signs", nothing, [](TextConsole& m) { writeAt(m, 6, 3, std::string(73, '=')); },
       [](TerminalCapabilities& c) { c.repeatGlyph.clear(); }, 30, 73},
      {"60 grey blanks", nothing,
       [](TextConsole& m) {
         m.setColours(blackOnGrey);
         writeAt(m, 6, 3, std::string(60, ' '));
       },
       [](TerminalCapabilities& c) {
         c.eraseCells.clear();
         c.repeatGlyph.clear();
       },
       30, 60},
      {"an insert at the front of a 200-character line", [&](TextConsole& m) { showLine(m, line, 0, 200); },
       [&](TextConsole& m) { showLine(m, "x" + line, 0, 1); }, [](TerminalCapabilities& c) { c.insertCells.clear(); },
       70, 150},
      {"a delete at the front of a 201-character line", [&](TextConsole& m) { showLine(m, "x" + line, 0, 0); },
       [&](TextConsole& m) { showLine(m, line, 201, 0); },
       [](TerminalCapabilities& c) {
         c.deleteCells.clear();
         c.deleteCell.clear();
       },
       70, 150},
  };
  for (const Case& c : cases) {
    for (const bool capable : {true, false}) {
      TerminalCapabilities terminfo = xterm();
      if (!capable) c.remove(terminfo);
      TextConsole model;
      drawForm(model);
      c.before(model);
      Screen screen(terminfo);
      screen.present(model);
      c.change(model);
      const std::size_t bytes = screen.present(model).size();
      EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns)) << c.name;
      if (capable) {
        EXPECT_LE(bytes, c.most) << c.name;
      } else {
        EXPECT_GE(bytes, c.leastWithout) << c.name << " without";
      }
    }
  }
}

// Emulators that answer to xterm's name, tmux among them, repeat only
// printable ASCII characters: any other glyph is written out each time.
TEST(FrameRenderer, RepeatsOnlyPrintableAsciiCharacters) {
  for (const std::uint8_t glyph : {std::uint8_t{0xDB}, std::uint8_t{0xB0}, std::uint8_t{0x82}, std::uint8_t{'x'}}) {
    TextConsole model;
    drawForm(model);
    Screen screen(xterm());
    screen.present(model);
    writeAt(model, 3, 3, std::string(73, static_cast<char>(glyph)));
    const std::string bytes = screen.present(model);
    const bool repeated = bytes.find("\x1b[72b") != std::string::npos;
    EXPECT_EQ(repeated, glyph == 'x') << int{glyph};
    EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns)) << int{glyph};
  }
}

TEST(FrameRenderer, AnUnchangedModelCostsNothing) {
  TextConsole model;
  drawForm(model);
  FrameRenderer renderer(xterm(), screenRows, screenColumns);
  EXPECT_FALSE(renderer.frame(model).empty());
  EXPECT_EQ(renderer.frame(model), "");
  // The cursor hidden around a keystroke's work and shown again before the
  // frame: nothing to send.
  model.setCursorShape(CursorShape::Hidden);
  model.setCursorShape(CursorShape::Underline);
  EXPECT_EQ(renderer.frame(model), "");
}

TEST(FrameRenderer, ACharacterTypedAtTheCursorCostsItsOwnBytes) {
  // The terminal cursor already stands on the cell and the pen is the one
  // of the text being typed: the glyph alone moves both on.
  TextConsole model;
  drawForm(model);
  FrameRenderer renderer(xterm(), screenRows, screenColumns);
  renderer.frame(model);
  model.writeChar('A');
  renderer.frame(model);
  model.writeChar('B');
  EXPECT_EQ(renderer.frame(model), "B");
  model.writeChar(0xDB);
  EXPECT_EQ(renderer.frame(model), "\u2588");
}

// On xterm: both colours in one SGR, the line-drawing set left once, the
// one-cell insert without its count, and a blank repaired by its
// background alone, the terminal erasing in the background in force.
TEST(FrameRenderer, TerminalStringsInTheirShortestForms) {
  TextConsole model;
  drawForm(model);
  Screen screen(xterm());
  const std::string form = screen.present(model);
  EXPECT_EQ(form.find("\x1b(B"), form.rfind("\x1b(B"));
  model.writeChar('a');
  EXPECT_EQ(screen.present(model), "\x1b[30;47ma");
  const std::string line = longLine(200);
  showLine(model, line, 0, 200);
  screen.present(model);
  showLine(model, "x" + line, 0, 1);
  const std::string insert = screen.present(model);
  EXPECT_NE(insert.find("\x1b[@"), std::string::npos);
  EXPECT_EQ(insert.find("\x1b[1@"), std::string::npos);
  // Row 12's last body cell pushed out to column 76, in the pen of the text.
  EXPECT_NE(insert.find("\x1b[76G\x1b[40m "), std::string::npos);
  EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns));
}

TEST(FrameRenderer, AChangeElsewhereCostsAMoveThereThePenTheGlyphAndAMoveBack) {
  const TerminalCapabilities terminfo = xterm();
  TextConsole model;
  drawForm(model);
  model.writeChar('A');
  FrameRenderer renderer(terminfo, screenRows, screenColumns);
  renderer.frame(model);
  model.setColours(greyOnBlack);
  writeAt(model, 3, 10, "x");
  model.placeCursor(12, 35, Step::EnterLine1);
  // On this terminal: "\e[3;10H", "\e[37m" "\e[40m", the glyph, "\e[12;35H".
  const std::size_t bound = 7 + 5 + 5 + 1 + 8;
  EXPECT_LE(renderer.frame(model).size(), bound);
}

TEST(FrameRenderer, CursorShapesAndVisibility) {
  struct Expected {
    CursorShape shape;
    bool visible;
    ShownCursor emulatorShape;
  };
  const std::vector<Expected> sequence = {
      {CursorShape::Hidden, false, ShownCursor::Block},   {CursorShape::Underline, true, ShownCursor::Underline},
      {CursorShape::LowerHalf, true, ShownCursor::Block}, {CursorShape::Hidden, false, ShownCursor::Block},
      {CursorShape::LowerHalf, true, ShownCursor::Block}, {CursorShape::Underline, true, ShownCursor::Underline},
  };
  TextConsole model;
  drawForm(model);
  Screen screen(xterm());
  for (const Expected& expected : sequence) {
    model.setCursorShape(expected.shape);
    screen.present(model);
    EXPECT_EQ(screen.terminal.cursorVisible(), expected.visible) << static_cast<int>(expected.shape);
    if (expected.visible) {
      EXPECT_EQ(screen.terminal.cursorShape(), expected.emulatorShape);
    }
  }
}

TEST(FrameRenderer, WithoutCursorStylesTheTwoShapesAreTheNormalAndTheVeryVisibleCursor) {
  TerminalCapabilities terminfo = xterm();
  terminfo.setCursorStyle.clear();
  terminfo.resetCursorStyle.clear();
  TextConsole model;
  drawForm(model);
  Screen screen(terminfo);
  std::vector<std::string> shown;
  for (CursorShape shape : {CursorShape::Underline, CursorShape::LowerHalf, CursorShape::Underline}) {
    model.setCursorShape(shape);
    shown.push_back(screen.present(model));
    EXPECT_TRUE(screen.terminal.cursorVisible());
    // This terminal's very visible cursor is its blinking one.
    EXPECT_EQ(screen.terminal.cursorBlinking(), shape == CursorShape::LowerHalf);
  }
  EXPECT_NE(shown[1], shown[2]);
}

TEST(FrameRenderer, OneBellForEachBellOfTheModel) {
  TextConsole model;
  drawForm(model);
  Screen screen(xterm());
  model.bell();
  screen.present(model);
  EXPECT_EQ(screen.terminal.bells(), 1);
  model.bell();
  model.bell();
  model.bell();
  EXPECT_EQ(screen.present(model), "\a\a\a");
  EXPECT_EQ(screen.terminal.bells(), 4);
  screen.present(model);
  screen.renderer.repaint(screenRows, screenColumns);
  screen.present(model);
  EXPECT_EQ(screen.terminal.bells(), 4);
}

TEST(FrameRenderer, TerminalsOfOtherSizesShowWhatFits) {
  struct Size {
    int rows;
    int columns;
  };
  for (const Size size : {Size{24, 80}, Size{25, 40}, Size{30, 100}}) {
    TextConsole model;
    drawForm(model);
    drawEveryGlyph(model);
    model.setLegendShown(true);
    model.placeCursor(25, 70, Step::EnterLine1);
    Screen screen(xterm(), size.rows, size.columns);
    screen.present(model);
    EXPECT_TRUE(showsModel(screen.terminal, model, size.rows, size.columns)) << size.rows << "x" << size.columns;
    if (size.columns > screenColumns) {
      // Beyond the form, the cleared screen in the black pen.
      EXPECT_EQ(screen.terminal.cell(3, 90).background, 0);
      EXPECT_EQ(screen.terminal.cell(28, 10).background, 0);
    }
  }
}

TEST(FrameRenderer, TheBottomRightCellNeverScrollsTheTerminal) {
  // With xenl the cell is written like any other; a terminal that wraps at
  // once after its last column would scroll, so there it is left alone.
  for (const bool wrapPending : {true, false}) {
    TerminalCapabilities terminfo = xterm();
    terminfo.wrapPending = wrapPending;
    TextConsole model;
    drawForm(model);
    writeAt(model, 25, 79, "yz");
    Screen screen(terminfo);
    screen.present(model);
    EXPECT_EQ(screen.terminal.scrolledLines(), 0);
    EXPECT_EQ(screen.terminal.cell(1, 28).glyph, U'Q');
    EXPECT_EQ(screen.terminal.cell(25, 79).glyph, U'y');
    EXPECT_EQ(screen.terminal.cell(25, 80).glyph, wrapPending ? U'z' : U' ');
  }
}

TEST(FrameRenderer, WithoutColoursTheSecondPairIsReverseVideo) {
  TerminalCapabilities noColour = xterm();
  noColour.colourAllowed = false;
  for (const TerminalCapabilities& terminfo : {noColour, terminalType("vt100")}) {
    TextConsole model;
    drawForm(model);
    drawEveryGlyph(model);
    Screen screen(terminfo);
    screen.present(model);
    EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns, Video::Monochrome));
    model.setColours(greyOnBlack);
    writeAt(model, 7, 64, "normal");
    screen.present(model);
    EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns, Video::Monochrome));
  }
}

TEST(FrameRenderer, BrightForegroundsAreBrightColoursOrBold) {
  struct Case {
    const char* terminalType;
    int foreground;
    bool bold;
  };
  for (const Case& c : {Case{"xterm-256color", 15, false}, Case{"linux", 7, true}}) {
    TextConsole model;
    model.setColours({15, 1});
    writeAt(model, 1, 1, "B");
    model.setColours(greyOnBlack);
    writeAt(model, 1, 2, "n");
    Screen screen(terminalType(c.terminalType));
    screen.present(model);
    EXPECT_EQ(screen.terminal.cell(1, 1).foreground, c.foreground) << c.terminalType;
    EXPECT_EQ(screen.terminal.cell(1, 1).bold, c.bold) << c.terminalType;
    EXPECT_EQ(screen.terminal.cell(1, 2).foreground, 7) << c.terminalType;
    EXPECT_FALSE(screen.terminal.cell(1, 2).bold) << c.terminalType;
  }
}

TEST(FrameRenderer, OutsideUtf8TheFormUsesLineDrawingOrAsciiAndBlocksAreSwappedBlanks) {
  struct Expected {
    int row;
    int column;
    char32_t withLineDrawing;
    char32_t withoutLineDrawing;
  };
  const std::vector<Expected> cells = {
      {6, 63, U'\u250C', U'+'},  {6, 64, U'\u2500', U'-'}, {7, 63, U'\u2502', U'|'}, {9, 71, U'\u2518', U'+'},
      {12, 34, U'\u2592', U':'}, {8, 69, U'c', U'c'},      {1, 28, U'Q', U'Q'},
  };
  for (const bool lineDrawing : {true, false}) {
    TerminalCapabilities terminfo = xterm();
    terminfo.utf8 = false;
    if (!lineDrawing) terminfo.enterLineDrawing.clear();
    TextConsole model;
    drawForm(model);
    drawEveryGlyph(model);
    Screen screen(terminfo);
    const std::string bytes = screen.present(model);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }));
    for (const Expected& e : cells) {
      EXPECT_EQ(screen.terminal.cell(e.row, e.column).glyph, lineDrawing ? e.withLineDrawing : e.withoutLineDrawing)
          << e.row << "," << e.column << (lineDrawing ? " with" : " without") << " line drawing";
    }
    // The envelope body: blanks in light grey.
    const ScreenCell body = screen.terminal.cell(10, 3);
    EXPECT_EQ(body.glyph, U' ');
    EXPECT_EQ(body.background, 7);
    // The text after the line-drawing glyphs is plain text again.
    EXPECT_EQ(screen.terminal.cell(7, 64).glyph, U'I');
  }
}

TEST(FrameRenderer, RepaintDrawsEverythingOverWhateverTheTerminalShows) {
  // Left by someone else: colours, text, and the line-drawing set switched
  // on, which not every terminal's sgr0 switches off.
  TerminalCapabilities plainReset = xterm();
  plainReset.exitAttributes = "\x1b[m";
  for (const TerminalCapabilities& terminfo : {xterm(), plainReset}) {
    TextConsole model;
    drawForm(model);
    Screen screen(terminfo);
    screen.present(model);
    screen.terminal.feed("\x1b[0m\x1b[2J\x1b[5;5Hgarbage\x1b[44m\x1b(0qqq");
    screen.renderer.repaint(screenRows, screenColumns);
    screen.present(model);
    EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns));
  }
}

TEST(FrameRenderer, GivingBackResetsThePenAndLeavesACleanLineBelowTheForm) {
  TextConsole model;
  drawForm(model);
  Screen screen(xterm());
  screen.present(model);
  EXPECT_EQ(screen.terminal.cursorShape(), ShownCursor::Underline);
  model.setCursorShape(CursorShape::Hidden);
  model.setColours(blackOnGrey);
  writeAt(model, 18, 5, "OK to Print Y/N");
  screen.present(model);
  EXPECT_FALSE(screen.terminal.cursorVisible());
  screen.terminal.feed("\x1b[25;1Hleftover");  // below the form, from someone else
  screen.terminal.feed(screen.renderer.giveBack());
  EXPECT_TRUE(screen.terminal.cursorVisible());
  EXPECT_EQ(screen.terminal.cursorShape(), ShownCursor::Block);
  EXPECT_TRUE(showsModelAboveACleanLine(screen.terminal, model, 23, screenRows, screenColumns));
  screen.terminal.feed("after");
  EXPECT_EQ(screen.terminal.cell(24, 1).foreground, -1);
  EXPECT_EQ(screen.terminal.cell(24, 1).background, -1);
  // Given back twice: nothing more. Taken up again: everything again.
  EXPECT_EQ(screen.renderer.giveBack(), "");
  screen.present(model);
  EXPECT_TRUE(showsModel(screen.terminal, model, screenRows, screenColumns));
  EXPECT_FALSE(screen.terminal.cursorVisible());
}

// The clean line goes under the lowest row that shows anything: a light
// grey row, a glyph, the legend; where that is the terminal's last row,
// the terminal scrolls up one row to make it. A screen showing nothing,
// and any screen at the normal end, keeps its cursor where the model has it.
TEST(FrameRenderer, TheCleanLineComesUnderTheLowestRowShowingAnything) {
  struct Case {
    const char* name;
    std::function<void(TextConsole&)> draw;
    int terminalRows;
    int cursorRowAfter;
    int scrolled;
    CursorLeft left = CursorLeft::OnCleanLine;
  };
  const auto writeRow = [](int row, Colours colours, const char* text) {
    return [=](TextConsole& c) {
      c.setColours(colours);
      writeAt(c, row, 1, text);
    };
  };
  const std::vector<Case> cases = {
      {"a text on row 3", writeRow(3, greyOnBlack, "text"), 25, 4, 0},
      {"a grey blank on row 10", writeRow(10, blackOnGrey, " "), 25, 11, 0},
      {"black blanks only", writeRow(10, greyOnBlack, "    "), 25, 2, 0},
      {"the legend on row 25", [](TextConsole& c) { c.setLegendShown(true); }, 25, 25, 1},
      {"a 30-row terminal", [](TextConsole& c) { c.setLegendShown(true); }, 30, 26, 0},
      {"the last row of a 24-row terminal", writeRow(24, greyOnBlack, "x"), 24, 24, 1},
      {"the legend at the normal end", [](TextConsole& c) { c.setLegendShown(true); }, 25, 2, 0, CursorLeft::AsShown},
      {"a text at the normal end", writeRow(3, greyOnBlack, "text"), 25, 2, 0, CursorLeft::AsShown},
  };
  for (const Case& c : cases) {
    TextConsole model;
    model.placeCursor(2, 1, Step::EnterLine1);
    c.draw(model);
    model.placeCursor(2, 1, Step::EnterLine1);
    Screen screen(xterm(), c.terminalRows, screenColumns);
    screen.present(model);
    screen.terminal.feed(screen.renderer.giveBack(std::nullopt, c.left));
    EXPECT_EQ(screen.terminal.cursorRow(), c.cursorRowAfter) << c.name;
    EXPECT_EQ(screen.terminal.cursorColumn(), 1) << c.name;
    EXPECT_EQ(screen.terminal.scrolledLines(), c.scrolled) << c.name;
  }
}

// Nothing drawn (a failure before the form): a hidden cursor is the only
// change, and giving back shows it again without moving it.
TEST(FrameRenderer, BeforeTheFirstDrawingOnlyTheCursorIsHidden) {
  TextConsole model;
  Screen screen(xterm());
  screen.terminal.feed("\x1b[5;7H");
  screen.present(model);
  EXPECT_FALSE(screen.terminal.cursorVisible());
  screen.terminal.feed(screen.renderer.giveBack());
  EXPECT_TRUE(screen.terminal.cursorVisible());
  EXPECT_EQ(screen.terminal.cursorRow(), 5);
  EXPECT_EQ(screen.terminal.cursorColumn(), 7);
}

}  // namespace
}  // namespace quimbrel::testing
