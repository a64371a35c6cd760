#include "expected_screen.h"

#include <cstdio>
#include <stdexcept>

#include "console/cp437.h"

namespace quimbrel::e2e {
namespace {

constexpr std::uint8_t fullBlock = 219;
constexpr std::uint8_t lightShade = 176;

std::string hexOf(char32_t character) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(character));
  return text.data();
}

std::string colourText(ColourPair colours) {
  return std::to_string(colours.foreground) + " on " + std::to_string(colours.background);
}

}  // namespace

ExpectedScreen::ExpectedScreen(ColourPair colours) { cells_.fill(ExpectedCell{' ', colours}); }

// Text runs on from column 80 to column 1 of the next row, as on the console.
void ExpectedScreen::write(int row, int column, ColourPair colours, std::string_view cp437) {
  for (const char byte : cp437) {
    if (column > screenColumns) {
      column = 1;
      ++row;
    }
    if (row < 1 || row > screenRows || column < 1) throw std::out_of_range("expected text runs off the screen");
    cells_[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)] = {static_cast<std::uint8_t>(byte),
                                                                                colours};
    ++column;
  }
}

void ExpectedScreen::repeat(int row, int column, ColourPair colours, std::uint8_t code, int count) {
  write(row, column, colours, std::string(static_cast<std::size_t>(count), static_cast<char>(code)));
}

const ExpectedCell& ExpectedScreen::at(int row, int column) const {
  return cells_.at(static_cast<std::size_t>((row - 1) * screenColumns + column - 1));
}

ExpectedScreen freshForm() {
  ExpectedScreen screen(greyOnBlack);
  screen.write(1, 28, greyOnBlack, "Quimbrel");
  screen.write(2, 31, greyOnBlack, "by Varnholt");
  screen.write(23, 5, greyOnBlack, "ENVELOPE WILL PRINT AFTER 5TH LINE IS ENTERED - INSERT ENVELOPE NOW!");
  for (int row = 6; row <= 20; ++row) screen.repeat(row, 3, greyOnBlack, fullBlock, 73);
  screen.write(6, 63, blackOnGrey, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7");
  screen.write(7, 63, blackOnGrey, "\xBAIt WILL\xBA");
  screen.write(8, 63, blackOnGrey,
               "\xBA"
               "Be 30\x9B!\xBA");
  screen.write(9, 63, blackOnGrey, "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD");
  shadeFields(screen);
  writePrompt(screen, 1);
  return screen;
}

void shadeFields(ExpectedScreen& screen) {
  for (int row = 12; row <= 16; ++row) screen.repeat(row, 34, greyOnBlack, lightShade, 32);
  screen.repeat(18, 5, greyOnBlack, fullBlock, 15);
}

void writePrompt(ExpectedScreen& screen, int line) {
  screen.write(11 + line, 24, blackOnGrey, "#" + std::to_string(line) + " -----> ");
}

void writeAddress(ExpectedScreen& screen, const std::array<std::string, 5>& lines) {
  for (int line = 1; line <= 5; ++line) {
    writePrompt(screen, line);
    screen.write(11 + line, 34, blackOnGrey, lines[static_cast<std::size_t>(line - 1)]);
  }
}

void writeConfirmation(ExpectedScreen& screen) { screen.write(18, 5, blackOnGrey, "OK to Print Y/N"); }

ExpectedScreen askAnother() {
  ExpectedScreen screen(blackOnGrey);
  screen.write(20, 10, greyOnBlack, "Another Envelope Y/N");
  return screen;
}

std::string legendRow() {
  std::string row;
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    field.resize(8, ' ');
    row += field;
  }
  return row;
}

::testing::AssertionResult showsScreen(const VirtualScreen& actual, const ExpectedScreen& expected) {
  if (actual.rows() < screenRows || actual.columns() < screenColumns) {
    return ::testing::AssertionFailure() << "the terminal is smaller than the console";
  }
  std::string differences;
  int count = 0;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const ScreenCell cell = actual.cell(row, column);
      const ExpectedCell& wanted = expected.at(row, column);
      const char32_t glyph = unicodeOf(wanted.code);
      if (looksLike(cell, glyph, wanted.colours)) continue;
      if (++count <= 12) {
        differences += "  row " + std::to_string(row) + " column " + std::to_string(column) + ": expected " +
                       hexOf(glyph) + " " + colourText(wanted.colours) + ", shows " + hexOf(cell.glyph) + " " +
                       colourText(coloursShown(cell)) + (cell.reverse ? " (reverse)" : "") + "\n";
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " cells differ, the first:\n"
                                       << differences << "screen:\n"
                                       << actual.dump();
}

}  // namespace quimbrel::e2e
