#pragma once
// The lengths of a terminal's terminfo strings, filled in for every count
// and place of an 80x25 screen: what the least-bytes model may choose from.

#include <array>
#include <cstddef>
#include <string>

namespace quimbrel::bench {

inline constexpr int benchRows = 25;
inline constexpr int benchColumns = 80;

struct Position {
  int row;     // 1..25
  int column;  // 1..80
  friend bool operator==(Position, Position) = default;
};

// Longer than any frame: a capability the terminal lacks is never chosen.
inline constexpr std::size_t unusable = 1u << 20;

class TerminalStrings {
 public:
  explicit TerminalStrings(const std::string& terminalType);

  // The shortest way from `from` to `to` among the moves the terminal has:
  // absolute, to a column or a row, by a count, one step at a time, after
  // a carriage return or home.
  std::size_t leastMove(Position from, Position to) const;
  // From just after the last column of `row`, where the next glyph would
  // wrap: only an absolute move, or a carriage return and moves from there.
  std::size_t moveAfterRow(int row, Position to) const;
  std::size_t absoluteMove(Position to) const { return cursorAddress_[to.row][to.column]; }
  // Setting the foreground or the background (an index 0..15, or -1 for
  // the terminal's own colours, which resets both).
  std::size_t colour(bool foreground, int index) const;
  // Both at once: one SGR where both strings are SGRs.
  std::size_t colours(int foreground, int background) const;
  std::size_t clear() const { return clear_; }
  std::size_t cursorStyle(int style) const { return style >= 0 && style < 10 ? cursorStyle_[style] : unusable; }
  // The bytes after the glyph itself that repeat it `times` more (rep).
  std::size_t repeatTail(int times) const { return repeat_[times]; }
  // Erasing `count` cells from the cursor on (ech), or to the end of the
  // row (el); both fill with the background in force only with bce.
  std::size_t eraseCells(int count) const { return erase_[count]; }
  std::size_t eraseToEnd() const { return eraseToEnd_; }
  bool backgroundColourErase() const { return backgroundColourErase_; }
  // Shifting the rest of the row right or left by `count` cells (ich, dch,
  // or their one-cell forms repeated).
  std::size_t insertCells(int count) const { return insert_[count]; }
  std::size_t deleteCells(int count) const { return delete_[count]; }
  // Whether writing the last column leaves the cursor there until the next
  // glyph, which then starts the next row (am with xenl).
  bool wrapsOnNextGlyph() const { return wrapsOnNextGlyph_; }

 private:
  std::size_t alongRowAndColumn(Position from, Position to) const;

  using ByCount = std::array<std::size_t, benchColumns + 1>;  // 1..80
  std::array<std::array<std::size_t, benchColumns + 1>, benchRows + 1> cursorAddress_{};
  ByCount toColumn_{}, toRow_{}, right_{}, left_{}, up_{}, down_{};
  ByCount repeat_{}, erase_{}, insert_{}, delete_{};
  std::array<std::size_t, 16> foreground_{}, background_{};
  std::array<std::array<std::size_t, 16>, 16> bothColours_{};
  std::array<std::size_t, 10> cursorStyle_{};
  std::size_t carriageReturn_ = unusable, home_ = unusable, defaultColours_ = unusable;
  std::size_t clear_ = unusable, eraseToEnd_ = unusable;
  bool backgroundColourErase_ = false;
  bool wrapsOnNextGlyph_ = false;
};

}  // namespace quimbrel::bench
