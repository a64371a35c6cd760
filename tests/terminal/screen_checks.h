#pragma once
// Pictures for the console model and the check that a terminal emulator
// shows them: every cell's glyph and colours, the cursor, no scrolling and
// no alternate screen.

#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/text_console.h"
#include "tests/support/virtual_screen.h"

namespace quimbrel::testing {

inline void writeAt(TextConsole& console, int row, int column, std::string_view text) {
  console.placeCursor(row, column, Step::PlaceStampBoxCursor);
  console.writeText(text);
}

// The envelope form as the program draws it, waiting in the first field.
inline void drawForm(TextConsole& console) {
  console.setColours(greyOnBlack);
  console.clear();
  writeAt(console, 1, 28, "Quimbrel");
  writeAt(console, 2, 31, "by Varnholt");
  writeAt(console, 23, 5, "ENVELOPE WILL PRINT AFTER 5TH LINE IS ENTERED - INSERT ENVELOPE NOW!");
  for (int row = 6; row <= 20; ++row) writeAt(console, row, 3, std::string(73, '\xDB'));
  console.setColours(blackOnGrey);
  writeAt(console, 6, 63, "\xD6" + std::string(7, '\xC4') + "\xB7");
  writeAt(console, 7, 63, "\xBAIt WILL\xBA");
  writeAt(console, 8, 63,
          "\xBA"
          "Be 30\x9B!\xBA");
  writeAt(console, 9, 63, "\xD3" + std::string(7, '\xC4') + "\xBD");
  console.setColours(greyOnBlack);
  for (int k = 1; k <= 5; ++k) writeAt(console, 11 + k, 34, std::string(32, '\xB0'));
  console.setColours(blackOnGrey);
  writeAt(console, 12, 24, "#1 -----> ");
  console.setCursorShape(CursorShape::Underline);
}

// All 256 glyphs, in both colour pairs by turns, on rows 3 to 5 and 22.
inline void drawEveryGlyph(TextConsole& console) {
  for (int code = 0; code < 256; ++code) {
    const int row = code < 240 ? 3 + code / 80 : 22;
    const int column = code < 240 ? 1 + code % 80 : 1 + code - 240;
    console.setColours(code % 3 == 0 ? blackOnGrey : greyOnBlack);
    console.placeCursor(row, column, Step::PlaceStampBoxCursor);
    console.writeChar(static_cast<std::uint8_t>(code));
  }
}

enum class Video { Colour, Monochrome };

// The model's cell as the emulator must show it on a UTF-8 terminal.
inline ScreenCell expectedCell(const Cell& cell, Video video) {
  const char32_t character = unicodeOf(cell.glyph);
  if (video == Video::Monochrome) return {character, -1, -1, cell.colours.background != 0, false};
  return {character, cell.colours.foreground, cell.colours.background, false, false};
}

inline std::string describe(const ScreenCell& c) {
  return "U+" + std::to_string(static_cast<unsigned>(c.glyph)) + " fg " + std::to_string(c.foreground) + " bg " +
         std::to_string(c.background) + (c.reverse ? " reverse" : "") + (c.bold ? " bold" : "");
}

// A blank shows only its background (its foreground in reverse video).
inline bool sameCell(const ScreenCell& shown, const ScreenCell& expected) {
  return shown.reverse == expected.reverse && looksLike(shown, expected.glyph, coloursShown(expected));
}

// After the terminal is given back: the model's rows down to `lowest`,
// every row below erased for the shell, and the cursor at column 1 of the
// first of them.
inline ::testing::AssertionResult showsModelAboveACleanLine(const VirtualScreen& terminal, const TextConsole& model,
                                                            int lowest, int rows, int columns) {
  const ScreenCell erased{U' ', -1, -1, false, false};
  std::string mismatches;
  for (int row = 1; row <= rows && mismatches.size() < 400; ++row) {
    for (int column = 1; column <= std::min(columns, screenColumns); ++column) {
      const ScreenCell expected = row <= lowest ? expectedCell(model.cell(row, column), Video::Colour) : erased;
      if (!sameCell(terminal.cell(row, column), expected)) {
        mismatches += "\n  row " + std::to_string(row) + " column " + std::to_string(column) + ": shows " +
                      describe(terminal.cell(row, column)) + ", expected " + describe(expected);
        break;
      }
    }
  }
  if (terminal.cursorRow() != lowest + 1 || terminal.cursorColumn() != 1) {
    mismatches +=
        "\n  cursor at " + std::to_string(terminal.cursorRow()) + "," + std::to_string(terminal.cursorColumn());
  }
  if (mismatches.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatches;
}

// Every cell the terminal has room for, and the cursor.
inline ::testing::AssertionResult showsModel(const VirtualScreen& terminal, const TextConsole& model, int rows,
                                             int columns, Video video = Video::Colour) {
  std::string mismatches;
  int count = 0;
  for (int row = 1; row <= std::min(rows, screenRows); ++row) {
    for (int column = 1; column <= std::min(columns, screenColumns); ++column) {
      const ScreenCell shown = terminal.cell(row, column);
      const ScreenCell expected = expectedCell(model.cell(row, column), video);
      if (!sameCell(shown, expected) && ++count <= 5) {
        mismatches += "\n  row " + std::to_string(row) + " column " + std::to_string(column) + ": shows " +
                      describe(shown) + ", model " + describe(expected);
      }
    }
  }
  const int column = model.cursorAfterRow() ? screenColumns : model.cursorColumn();
  const int cursorRow = std::min(model.cursorRow(), rows);
  const int cursorColumn = std::min(column, columns);
  if (terminal.cursorRow() != cursorRow || terminal.cursorColumn() != cursorColumn) {
    mismatches += "\n  cursor at " + std::to_string(terminal.cursorRow()) + "," +
                  std::to_string(terminal.cursorColumn()) + ", model " + std::to_string(cursorRow) + "," +
                  std::to_string(cursorColumn);
  }
  if (terminal.scrolledLines() != 0) mismatches += "\n  the terminal scrolled";
  if (terminal.altScreenEverEntered()) mismatches += "\n  the alternate screen was used";
  if (mismatches.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ" << mismatches;
}

}  // namespace quimbrel::testing
