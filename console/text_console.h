#pragma once
// The PC text screen as a model: 80x25 cells of {code page 437 byte,
// colours}, the cursor, rows 1 to 24 as the scrolling window and row 25
// outside it. All program output goes here; the terminal renderer copies it
// to the real terminal, and tests read it cell by cell.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "errors/fatal_error.h"

namespace quimbrel {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int windowRows = 24;  // rows 1..24 scroll; row 25 never does
inline constexpr int legendRow = 25;

enum class CursorShape : std::uint8_t { Hidden, Underline, LowerHalf };

struct Colours {
  std::uint8_t foreground;  // 0..15
  std::uint8_t background;  // 0..7
  friend bool operator==(Colours, Colours) = default;
};
inline constexpr Colours greyOnBlack{7, 0};
inline constexpr Colours blackOnGrey{0, 7};

struct Cell {
  std::uint8_t glyph = ' ';
  Colours colours = greyOnBlack;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextConsole {
 public:
  TextConsole();

  // --- operations of the program ---
  void setColours(Colours colours);
  // Rows 1..24 blank in the colours in force; row 25 too, or the legend
  // drawn again while it is shown. Cursor to row 1, column 1.
  void clear();
  // Raises FatalError 5 ("Illegal function call") at `step` outside the
  // console (see setPlacementColumns).
  void placeCursor(int row, int column, Step step);
  // The character into the cell under the cursor, the cursor one column on;
  // after column 80 it stands "after the row" until the next character,
  // which goes to column 1 of the next row (scrolling from row 24 or 25).
  void writeChar(std::uint8_t glyph);
  void writeText(std::string_view text);
  // As writeText of `count` times `glyph`.
  void writeRun(std::uint8_t glyph, std::size_t count);
  // Cursor to column 1 of the next row by the same rule.
  void endLine();
  // Output as the error report writes it: CR to column 1, LF down one row
  // (scrolling from row 24 or 25), BEL the bell, anything else writeChar.
  void writeTeletype(std::uint8_t byte);
  // One cell left; from column 1 to column 80 of the row above; from
  // "after the row" onto column 80 of the same row. Nothing at row 1, col 1.
  void moveLeft();
  void scrollWindowUp();  // rows 1..24 up one, row 24 blank in the colours in force
  void setCursorShape(CursorShape shape);
  void bell();
  // The function-key legend on row 25: drawn when switched on, blanked when
  // switched off, both in the colours in force; clear() keeps to it.
  void setLegendShown(bool shown);

  // A display that cannot show 80 columns is driven as a 40-column text
  // mode, in which placing the cursor beyond column 40 fails; the failure
  // carries `limitedBecause`, the display's reason for the limit.
  void setPlacementColumns(int columns, std::optional<Cause> limitedBecause = std::nullopt);

  // With no display to show them, the cells are no longer written: the
  // cursor, its rules and the version go on as before, and cell() reads
  // what stood there when this was called.
  void stopKeepingCells() { keepsCells_ = false; }
  // No cells are kept and no placement can fail (the full width): drawing
  // only moves the cursor.
  bool drawingUnseen() const { return !keepsCells_ && placementColumns_ == screenColumns; }

  // --- reading the model ---
  const Cell& cell(int row, int column) const;
  Colours colours() const { return colours_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorAfterRow() const { return afterRow_; }
  CursorShape cursorShape() const { return shape_; }
  bool legendShown() const { return legendShown_; }
  // Bells sounded since the start; the renderer sends the new ones.
  std::uint64_t bellCount() const { return bells_; }
  // Grows on every change of a cell, the cursor or its shape, so a renderer
  // can tell that nothing changed without comparing.
  std::uint64_t version() const { return version_; }

 private:
  Cell& at(int row, int column);
  void nextRow();
  void drawLegendRow();
  void blankRow(int row);
  template <typename FillCells>
  void writeCells(std::size_t count, FillCells fill);

  std::array<Cell, screenRows * screenColumns> cells_{};
  Colours colours_ = greyOnBlack;
  int row_ = 1;
  int column_ = 1;
  bool afterRow_ = false;
  CursorShape shape_ = CursorShape::Hidden;
  bool legendShown_ = false;
  bool keepsCells_ = true;
  int placementColumns_ = screenColumns;
  std::optional<Cause> placementLimit_;
  std::uint64_t bells_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace quimbrel
