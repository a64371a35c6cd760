#include "app/ending.h"

#include <gtest/gtest.h>

#include "errors/report.h"
#include "tests/support/fake_port.h"
#include "tests/support/scripted_keyboard.h"

namespace quimbrel {
namespace {

using fixtures::FakePort;
using testing::ScriptedKeyboard;

std::string textAt(const TextConsole& console, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>(console.cell(row, column + static_cast<int>(i)).glyph);
  return text;
}

struct CountingDisplay final : Display {
  void present() override { ++presents; }
  void handleSignals() override {}
  int presents = 0;
};

struct EndingFixture {
  TextConsole console;
  CountingDisplay display;
  ScriptedKeyboard keyboard;
  FakePort port;
  PrinterChannel printer{port};
  Ending ending{console, display, keyboard, printer, true, true};
};

TEST(Ending, TheReportGoesThroughTheConsoleAtItsCursorOnceTheFormIsShown) {
  EndingFixture s;
  s.console.setColours(blackOnGrey);
  s.console.placeCursor(24, 40, Step::PlaceStampBoxCursor);
  s.console.writeText("tail of the screen");
  s.console.placeCursor(24, 40, Step::PlaceStampBoxCursor);
  reportFatalError(s.ending, FatalError(27, Step::SendAddress2));
  // Each CR LF from row 24 scrolls the window: the line ends up on row 23,
  // the earlier text two rows up.
  EXPECT_EQ(textAt(s.console, 22, 40, 18), "tail of the screen");
  EXPECT_EQ(textAt(s.console, 23, 1, 29), "Out of paper in module QUIMBR");
  EXPECT_EQ(s.console.cell(23, 1).colours, blackOnGrey);
  EXPECT_EQ(s.console.cursorRow(), 24);
  EXPECT_EQ(s.console.cursorColumn(), 1);
}

TEST(Ending, TheKeyPromptWaitsForOneKeyAfterDiscardingTheTypedAhead) {
  EndingFixture s;
  s.console.clear();
  s.keyboard.typeAhead("xy").type("k");  // x and y typed before the prompt, k after it
  endProgram(s.ending, true);
  EXPECT_EQ(textAt(s.console, 2, 1, keyPromptText.size()), keyPromptText);
  EXPECT_EQ(s.console.cursorRow(), 3);
  EXPECT_EQ(s.keyboard.keysLeft(), 0u);
  EXPECT_GE(s.display.presents, 1);
}

TEST(Ending, NoKeyPromptWhenEitherStreamIsRedirectedOrWhenNotDue) {
  for (const auto& [input, output, due] :
       {std::tuple{false, true, true}, std::tuple{true, false, true}, std::tuple{true, true, false}}) {
    EndingFixture s;
    s.console.clear();
    s.ending.inputIsConsole = input;
    s.ending.outputIsConsole = output;
    s.keyboard.type("k");
    endProgram(s.ending, due);
    EXPECT_EQ(s.keyboard.keysLeft(), 1u);
    EXPECT_EQ(textAt(s.console, 2, 1, 3), "   ");
  }
}

TEST(Ending, ThePrinterIsClosedOnceAndSentNothing) {
  EndingFixture s;
  s.printer.beginJob();
  s.printer.write("A", Step::SendSpacing);
  s.printer.endJob();
  endProgram(s.ending, false);
  s.printer.close();
  EXPECT_EQ(s.port.received, "A");
  EXPECT_EQ(s.port.opens, 1);
  EXPECT_EQ(s.port.closes, 1);
}

TEST(Ending, BreakIsWrittenAtTheCursorWithoutALineBreak) {
  EndingFixture s;
  s.console.clear();
  s.console.placeCursor(12, 24, Step::PlaceStampBoxCursor);
  s.console.writeText("#1 -----> abc");
  s.keyboard.typeAhead("zz");
  reportBreak(s.ending);
  EXPECT_EQ(textAt(s.console, 12, 24, 20), "#1 -----> abc*Break*");
  EXPECT_EQ(s.keyboard.keysLeft(), 0u);
}

}  // namespace
}  // namespace quimbrel
