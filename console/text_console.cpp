#include "console/text_console.h"

#include <algorithm>
#include <utility>

namespace quimbrel {

TextConsole::TextConsole() = default;

Cell& TextConsole::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
}

const Cell& TextConsole::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
}

void TextConsole::setColours(Colours colours) { colours_ = colours; }

void TextConsole::blankRow(int row) {
  if (!keepsCells_) return;
  std::fill_n(&at(row, 1), screenColumns, Cell{' ', colours_});
}

void TextConsole::drawLegendRow() {
  // Ten fields of 8 columns, each the key number followed by blanks: the
  // function keys carry no texts in this program.
  if (!keepsCells_) return;
  blankRow(legendRow);
  for (int key = 1; key <= 10; ++key) {
    const int column = (key - 1) * 8 + 1;
    if (key < 10) {
      at(legendRow, column).glyph = static_cast<std::uint8_t>('0' + key);
    } else {
      at(legendRow, column).glyph = '1';
      at(legendRow, column + 1).glyph = '0';
    }
  }
}

void TextConsole::clear() {
  // One blank row, copied down the window: a clear comes with every form.
  if (keepsCells_) {
    blankRow(1);
    for (int row = 2; row <= windowRows; ++row) std::copy_n(&at(1, 1), screenColumns, &at(row, 1));
    if (legendShown_) {
      drawLegendRow();
    } else {
      blankRow(legendRow);
    }
  }
  row_ = 1;
  column_ = 1;
  afterRow_ = false;
  shape_ = CursorShape::Hidden;
  ++version_;
}

void TextConsole::setPlacementColumns(int columns, std::optional<Cause> limitedBecause) {
  placementColumns_ = columns;
  placementLimit_ = std::move(limitedBecause);
}

void TextConsole::placeCursor(int row, int column, Step step) {
  if (row < 1 || row > screenRows || column < 1 || column > placementColumns_) {
    throw FatalError(code::illegalFunctionCall, step, placementLimit_);
  }
  row_ = row;
  column_ = column;
  afterRow_ = false;
  ++version_;
}

void TextConsole::nextRow() {
  column_ = 1;
  afterRow_ = false;
  if (row_ >= windowRows) {
    scrollWindowUp();
    row_ = windowRows;
  } else {
    ++row_;
  }
}

void TextConsole::writeChar(std::uint8_t glyph) {
  if (afterRow_) nextRow();
  if (keepsCells_) at(row_, column_) = Cell{glyph, colours_};
  if (column_ == screenColumns) {
    afterRow_ = true;
  } else {
    ++column_;
  }
  ++version_;
}

// As writeChar for each character, a row's worth at a time: the form is
// mostly long runs of one glyph. `fill(cells, from, count)` fills `count`
// cells with the characters from index `from` on.
template <typename FillCells>
void TextConsole::writeCells(std::size_t count, FillCells fill) {
  std::size_t done = 0;
  while (done < count) {
    if (afterRow_) nextRow();
    const std::size_t room = static_cast<std::size_t>(screenColumns - column_ + 1);
    const std::size_t part = std::min(room, count - done);
    if (keepsCells_) fill(&at(row_, column_), done, part);
    column_ += static_cast<int>(part);
    if (column_ > screenColumns) {
      column_ = screenColumns;
      afterRow_ = true;
    }
    done += part;
    ++version_;
  }
}

void TextConsole::writeText(std::string_view text) {
  const Colours colours = colours_;
  writeCells(text.size(), [&](Cell* cells, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) cells[i] = Cell{static_cast<std::uint8_t>(text[from + i]), colours};
  });
}

void TextConsole::writeRun(std::uint8_t glyph, std::size_t count) {
  const Cell cell{glyph, colours_};
  writeCells(count, [&](Cell* cells, std::size_t, std::size_t part) { std::fill_n(cells, part, cell); });
}

void TextConsole::endLine() {
  nextRow();
  ++version_;
}

void TextConsole::writeTeletype(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      column_ = 1;
      afterRow_ = false;
      ++version_;
      break;
    case '\n': {
      const int column = afterRow_ ? screenColumns : column_;
      nextRow();
      column_ = column;
      ++version_;
      break;
    }
    case '\a': bell(); break;
    default: writeChar(byte);
  }
}

void TextConsole::moveLeft() {
  if (afterRow_) {
    afterRow_ = false;
  } else if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = screenColumns;
  }
  ++version_;
}

void TextConsole::scrollWindowUp() {
  if (keepsCells_) {
    std::copy_n(&at(2, 1), (windowRows - 1) * screenColumns, &at(1, 1));
    blankRow(windowRows);
  }
  ++version_;
}

void TextConsole::setCursorShape(CursorShape shape) {
  shape_ = shape;
  ++version_;
}

void TextConsole::bell() {
  ++bells_;
  ++version_;
}

void TextConsole::setLegendShown(bool shown) {
  legendShown_ = shown;
  if (shown) {
    drawLegendRow();
  } else {
    blankRow(legendRow);
  }
  ++version_;
}

}  // namespace quimbrel
