#pragma once
// Cells that moved sideways between two frames: a character inserted or
// deleted in a line of text shifts the rest of its row, which the terminal
// can do itself (insert or delete cells) for a few bytes instead of
// drawing the row again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>

#include "console/text_console.h"

namespace quimbrel {

// Cells compared as the bytes they are, the frame diff's innermost step:
// one, or rows of them.
[[gnu::always_inline]] inline bool sameCell(const Cell& a, const Cell& b) {
  return a.glyph == b.glyph && a.colours.foreground == b.colours.foreground &&
         a.colours.background == b.colours.background;
}
static_assert(std::has_unique_object_representations_v<Cell>);
inline bool sameCells(const Cell* a, const Cell* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(Cell)) == 0;
}

// What shifting and drawing cost on one terminal, in bytes.
struct ShiftCosts {
  // By count of cells; 0 where the terminal cannot.
  std::function<std::size_t(int)> insert;
  std::function<std::size_t(int)> remove;
  std::array<std::uint8_t, 256> glyph{};  // by code page 437 code
};

struct RowShift {
  int column;  // from 1: where cells are inserted or deleted
  int count;   // cells inserted, or deleted when negative
  friend bool operator==(RowShift, RowShift) = default;
};

// The shift at the first cell from `fromColumn` on that differs, which
// leaves the fewest bytes to draw, counted together with the shift itself;
// nullopt when no shift pays. `shown` is what the terminal shows, `wanted`
// the new row, of the same width; `made` is what the cells a shift brings
// in show (a cell no model has where that is not known).
std::optional<RowShift> bestRowShift(std::span<const Cell> shown, std::span<const Cell> wanted, int fromColumn,
                                     const Cell& made, const ShiftCosts& costs);

// `row` as the terminal shows it after `shift`.
void applyRowShift(std::span<Cell> row, RowShift shift, const Cell& made);

}  // namespace quimbrel
