#include "terminal/row_shift.h"

#include <algorithm>
#include <limits>

namespace quimbrel {
namespace {

// A guess at the cursor move before each run of cells to draw.
constexpr std::size_t runStartBytes = 3;

// The bytes to draw the cells of `wanted` from `first` on that the row,
// seen through `shownAt`, does not show yet; counted up to `limit`.
template <typename ShownAt>
std::size_t bytesToDraw(std::span<const Cell> wanted, int first, const ShiftCosts& costs, ShownAt shownAt,
                        std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  std::size_t bytes = 0;
  bool inRun = false;
  for (int at = first; at < static_cast<int>(wanted.size()) && bytes < limit; ++at) {
    const Cell& cell = wanted[static_cast<std::size_t>(at)];
    const bool drawn = !sameCell(shownAt(at), cell);
    if (drawn) bytes += costs.glyph[cell.glyph] + (inRun ? 0 : runStartBytes);
    inRun = drawn;
  }
  return bytes;
}

}  // namespace

std::optional<RowShift> bestRowShift(std::span<const Cell> shown, std::span<const Cell> wanted, int fromColumn,
                                     const Cell& made, const ShiftCosts& costs) {
  const int width = static_cast<int>(wanted.size());
  const auto cell = [](std::span<const Cell> row, int at) -> const Cell& { return row[static_cast<std::size_t>(at)]; };
  int first = fromColumn - 1;
  while (first < width && sameCell(cell(shown, first), cell(wanted, first))) ++first;
  if (first >= width - 1) return std::nullopt;
  // Cells all alike (a cleared row) show the same however shifted.
  const auto rest = shown.subspan(static_cast<std::size_t>(first));
  if (rest.size() < 2 || sameCells(rest.data(), rest.data() + 1, rest.size() - 1)) return std::nullopt;
  std::size_t least = bytesToDraw(wanted, first, costs, [&](int at) -> const Cell& { return cell(shown, at); });
  std::optional<RowShift> best;
  const auto consider = [&](std::size_t shiftBytes, RowShift shift, auto shownAt) {
    if (shiftBytes == 0 || shiftBytes >= least) return;
    const std::size_t bytes = shiftBytes + bytesToDraw(wanted, first, costs, shownAt, least - shiftBytes);
    if (bytes < least) {
      least = bytes;
      best = shift;
    }
  };
  // Only counts that bring the first differing cell's old content, or its
  // new one, to where it belongs are tried.
  for (int count = 1; first + count < width; ++count) {
    if (sameCell(cell(wanted, first + count), cell(shown, first))) {
      consider(costs.insert(count), RowShift{first + 1, count},
               [&](int at) -> const Cell& { return at < first + count ? made : cell(shown, at - count); });
    }
    if (sameCell(cell(shown, first + count), cell(wanted, first))) {
      consider(costs.remove(count), RowShift{first + 1, -count},
               [&](int at) -> const Cell& { return at + count < width ? cell(shown, at + count) : made; });
    }
  }
  return best;
}

void applyRowShift(std::span<Cell> row, RowShift shift, const Cell& made) {
  const auto begin = row.begin() + (shift.column - 1);
  const int count = std::min<int>(shift.count > 0 ? shift.count : -shift.count, static_cast<int>(row.end() - begin));
  if (shift.count > 0) {
    std::move_backward(begin, row.end() - count, row.end());
    std::fill(begin, begin + count, made);
  } else {
    std::move(begin + count, row.end(), begin);
    std::fill(row.end() - count, row.end(), made);
  }
}

}  // namespace quimbrel
