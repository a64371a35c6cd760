#include "bench/least_bytes.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "console/cp437.h"

namespace quimbrel::bench {
namespace {

constexpr int cellCount = benchRows * benchColumns;
constexpr int end = cellCount;  // past the last cell
constexpr std::size_t infinite = std::numeric_limits<std::size_t>::max() / 4;

Position positionOf(int index) { return {index / benchColumns + 1, index % benchColumns + 1}; }
int indexOf(Position at) { return (at.row - 1) * benchColumns + at.column - 1; }
int rowStartOf(int index) { return index - index % benchColumns; }
bool lastColumn(int index) { return index % benchColumns == benchColumns - 1; }

// One cell of the screen before the change as the search sees it: blanks
// pushed in by a shift take whatever background suits where the terminal
// erases in the background in force (bce); elsewhere they are blanks in
// the terminal's own colours, like those a clear leaves.
struct BeforeCell {
  PictureCell cell;
  bool shiftedBlank = false;
};

using Row = std::array<BeforeCell, benchColumns>;

// Where the terminal erases in the background in force, a blank is made
// exactly by its background: its foreground shows nowhere.
bool satisfies(const BeforeCell& before, const PictureCell& after, bool blankByBackground) {
  if (before.shiftedBlank) return after.glyph == U' ';
  if (blankByBackground && after.glyph == U' ') {
    return before.cell.glyph == U' ' && before.cell.background == after.background;
  }
  return before.cell == after;
}

struct RowShift {
  int column = 0;  // 1..80 where the shift starts; 0 for none
  std::size_t bytes = 0;
  Row row{};
};

// The shift of one row that leaves the fewest bytes to write, none when
// that is cheapest.
RowShift bestShift(const Row& before, const PictureCell* after, const TerminalStrings& terminal) {
  const bool bce = terminal.backgroundColourErase();
  const auto leftToWrite = [&](const Row& row) {
    std::size_t bytes = 0;
    for (int column = 0; column < benchColumns; ++column) {
      if (!satisfies(row[column], after[column], bce)) bytes += glyphBytes(after[column].glyph);
    }
    return bytes;
  };
  RowShift best{0, 0, before};
  std::size_t bestTotal = leftToWrite(before);
  int first = 0;
  while (first < benchColumns && satisfies(before[first], after[first], bce)) ++first;
  for (int count = 1; first < benchColumns && count <= benchColumns - first; ++count) {
    for (const bool inserting : {true, false}) {
      Row shifted = before;
      for (int column = first; column < benchColumns; ++column) {
        const int from = inserting ? column - count : column + count;
        if (from >= first && from < benchColumns) {
          shifted[column] = before[from];
        } else {
          shifted[column] = terminal.backgroundColourErase() ? BeforeCell{PictureCell{}, true}
                                                             : BeforeCell{PictureCell{U' ', -1, -1}, false};
        }
      }
      const std::size_t bytes = inserting ? terminal.insertCells(count) : terminal.deleteCells(count);
      const std::size_t total = bytes + leftToWrite(shifted);
      if (total < bestTotal) {
        bestTotal = total;
        best = {first + 1, bytes, shifted};
      }
    }
  }
  return best;
}

// The search over drawing states: the cursor at a cell (or just after the
// last column of the row before it, waiting to wrap) with a pen, all cells
// before it done. Every step goes forward, so one pass in order is enough.
class Search {
 public:
  // With `shifting`, each row's best shift is taken as the way to draw it.
  Search(const Picture& before, const Picture& after, const TerminalStrings& terminal, bool shifting)
      : after_(after), t_(terminal), blankByBackground_(terminal.backgroundColourErase()) {
    for (int row = 0; row < benchRows; ++row) {
      Row cells;
      for (int column = 0; column < benchColumns; ++column) {
        cells[column] = {before.cells[row * benchColumns + column], false};
      }
      const RowShift shift =
          shifting ? bestShift(cells, &after.cells[row * benchColumns], terminal) : RowShift{0, 0, cells};
      for (int column = 0; column < benchColumns; ++column) before_[row * benchColumns + column] = shift.row[column];
      if (shift.column > 0) {
        stop_[row * benchColumns + shift.column - 1] = true;
        shiftBytes_[row] = shift.bytes;
      }
    }
    for (int index = 0; index < cellCount; ++index) penAt_[index] = penOf(after.cells[index]);
    nextNeeded_[end] = end;
    nextStopAfter_[end] = end;
    for (int index = end - 1; index >= 0; --index) {
      nextNeeded_[index] =
          satisfies(before_[index], after.cells[index], blankByBackground_) ? nextNeeded_[index + 1] : index;
      nextStopAfter_[index] = stop_[index + 1] ? index + 1 : nextStopAfter_[index + 1];
    }
  }

  std::size_t run(Position start, std::optional<PictureCell> pen) {
    const int startPen = pen ? penOf(*pen) : -1;
    // Every foreground with every background: a blank may keep the
    // foreground in use and take only its background.
    const std::vector<PictureCell> seen = pens_;
    for (const PictureCell& foreground : seen) {
      for (const PictureCell& background : seen) penOf({U' ', foreground.foreground, background.background});
    }
    stride_ = pens_.size();
    cost_.assign(static_cast<std::size_t>(end + 1) * stride_ * 2, infinite);
    best_ = infinite;
    // The drawing starts at the first cell to change, wherever the cursor is.
    const int first = nextTargetFrom(0);
    if (first == end) return t_.leastMove(start, after_.cursor);
    for (int to = rowStartOf(first); to <= first; ++to) {
      const std::size_t cost = t_.leastMove(start, positionOf(to));
      for (int p = 0; p < static_cast<int>(pens_.size()); ++p) {
        if (!pen || p == startPen) arrive(to, p, false, cost);
      }
    }
    for (int index = 0; index <= end; ++index) {
      for (const bool waiting : {true, false}) {
        for (int p = 0; p < static_cast<int>(pens_.size()); ++p) {
          const std::size_t cost = at(index, p, waiting);
          if (cost < infinite) expand(index, p, waiting, cost);
        }
      }
    }
    return best_;
  }

 private:
  int penOf(const PictureCell& cell) {
    const PictureCell colours{U' ', cell.foreground, cell.background};
    const auto found = std::find(pens_.begin(), pens_.end(), colours);
    if (found != pens_.end()) return static_cast<int>(found - pens_.begin());
    pens_.push_back(colours);
    return static_cast<int>(pens_.size()) - 1;
  }
  int penAt(int index) const { return penAt_[index]; }
  std::size_t penChange(int from, int to) const {
    const PictureCell& a = pens_[from];
    const PictureCell& b = pens_[to];
    if (b.foreground < 0 && b.background < 0 && (a.foreground != b.foreground || a.background != b.background)) {
      return t_.colour(true, -1);
    }
    if (a.foreground != b.foreground && a.background != b.background) return t_.colours(b.foreground, b.background);
    return (a.foreground != b.foreground ? t_.colour(true, b.foreground) : 0) +
           (a.background != b.background ? t_.colour(false, b.background) : 0);
  }
  // The pens a cell may be drawn in from `pen`: its own, and for a blank
  // that shows only its background, the foreground in use kept.
  std::vector<int> pensFor(int index, int pen) const {
    const PictureCell& cell = after_.cells[index];
    const int own = penAt(index);
    if (!blankByBackground_ || cell.glyph != U' ' || pens_[pen].foreground == pens_[own].foreground) return {own};
    const auto kept = std::find(pens_.begin(), pens_.end(), PictureCell{U' ', pens_[pen].foreground, cell.background});
    return {own, static_cast<int>(kept - pens_.begin())};
  }
  std::size_t& at(int index, int pen, bool waiting) {
    return cost_[(static_cast<std::size_t>(index) * stride_ + pen) * 2 + (waiting ? 1 : 0)];
  }
  std::size_t move(int index, bool waiting, Position to) const {
    return waiting ? t_.moveAfterRow(positionOf(index - 1).row, to) : t_.leastMove(positionOf(index), to);
  }
  // The next cell to change or to shift from, past the one at `index`.
  int nextTarget(int index) const { return std::min(nextNeeded_[index], nextStopAfter_[index]); }
  // The same, the one at `index` included.
  int nextTargetFrom(int index) const { return index < end && stop_[index] ? index : nextTarget(index); }

  // Reaching a cell where a shift starts does the shift first.
  void arrive(int index, int pen, bool waiting, std::size_t cost) {
    if (index < end && stop_[index]) {
      if (waiting) cost += move(index, true, positionOf(index));
      waiting = false;
      cost += shiftBytes_[index / benchColumns];
    }
    std::size_t& slot = at(index, pen, waiting);
    slot = std::min(slot, cost);
  }

  void expand(int index, int pen, bool waiting, std::size_t cost) {
    const int target = nextTarget(index);
    if (target == end) {
      best_ = std::min(best_, cost + move(index, waiting, after_.cursor));
      if (index == end) return;
    }
    if (target < end) {
      for (int to = std::max(index + (waiting ? 0 : 1), rowStartOf(target)); to <= target; ++to) {
        arrive(to, pen, false, cost + move(index, waiting, positionOf(to)));
      }
    }
    writeRuns(index, pen, cost);
    if (!waiting && t_.backgroundColourErase()) eraseRuns(index, pen, cost);
  }

  // The glyph at `index`, and as many more of it as follow, by rep: only
  // for a printable ASCII character, the one kind that emulators answering
  // to xterm's name, tmux among them, all repeat.
  void writeRuns(int index, int pen, std::size_t cost) {
    for (const int newPen : pensFor(index, pen)) writeRuns(index, pen, newPen, cost);
  }
  void writeRuns(int index, int pen, int newPen, std::size_t cost) {
    const PictureCell& glyph = after_.cells[index];
    const std::size_t first = cost + penChange(pen, newPen) + glyphBytes(glyph.glyph);
    arrive(index + 1, newPen, lastColumn(index), first);
    if (glyph.glyph < U' ' || glyph.glyph >= U'\x7F') return;
    for (int last = index + 1; last < rowStartOf(index) + benchColumns; ++last) {
      if (!alike(after_.cells[last], glyph) || stop_[last]) break;
      arrive(last + 1, newPen, lastColumn(last), first + t_.repeatTail(last - index));
    }
  }
  // Cells a run may cover, written or erased alike.
  bool alike(const PictureCell& cell, const PictureCell& run) const {
    return satisfies({run, false}, cell, blankByBackground_);
  }

  // Blanks from `index` on erased in the pen's background; the cursor
  // stays, so a move to the next cell to change follows.
  void eraseRuns(int index, int pen, std::size_t cost) {
    for (const int newPen : pensFor(index, pen)) eraseRuns(index, pen, newPen, cost);
  }
  void eraseRuns(int index, int pen, int newPen, std::size_t cost) {
    const PictureCell blank{U' ', pens_[newPen].foreground, pens_[newPen].background};
    const std::size_t start = cost + penChange(pen, newPen);
    const int rowEnd = rowStartOf(index) + benchColumns;
    for (int last = index; last < rowEnd; ++last) {
      if (!alike(after_.cells[last], blank) || (last > index && stop_[last])) break;
      const int count = last - index + 1;
      const std::size_t erased =
          start + (last == rowEnd - 1 ? std::min(t_.eraseCells(count), t_.eraseToEnd()) : t_.eraseCells(count));
      const int target = nextTargetFrom(last + 1);
      if (target == end) {
        best_ = std::min(best_, erased + t_.leastMove(positionOf(index), after_.cursor));
        continue;
      }
      arrive(target, newPen, false, erased + t_.leastMove(positionOf(index), positionOf(target)));
      if (last + 1 < target)
        arrive(last + 1, newPen, false, erased + t_.leastMove(positionOf(index), positionOf(last + 1)));
    }
  }

  const Picture& after_;
  const TerminalStrings& t_;
  bool blankByBackground_;
  std::array<BeforeCell, cellCount> before_{};
  std::array<bool, cellCount + 1> stop_{};
  std::array<std::size_t, benchRows> shiftBytes_{};
  std::array<int, cellCount + 1> nextNeeded_{};
  std::array<int, cellCount + 1> nextStopAfter_{};
  std::array<int, cellCount> penAt_{};
  std::vector<PictureCell> pens_;
  std::size_t stride_ = 0;
  std::vector<std::size_t> cost_;
  std::size_t best_ = infinite;
};

}  // namespace

Picture pictureOf(const TextConsole& console) {
  Picture picture;
  for (int row = 1; row <= benchRows; ++row) {
    for (int column = 1; column <= benchColumns; ++column) {
      const Cell& cell = console.cell(row, column);
      picture.cells[indexOf({row, column})] = {unicodeOf(cell.glyph), cell.colours.foreground, cell.colours.background};
    }
  }
  picture.cursor = {console.cursorRow(), console.cursorColumn()};
  return picture;
}

Picture pictureOf(const testing::VirtualScreen& screen) {
  Picture picture;
  for (int row = 1; row <= benchRows; ++row) {
    for (int column = 1; column <= benchColumns; ++column) {
      const testing::ScreenCell cell = screen.cell(row, column);
      const testing::ColourPair colours = testing::coloursShown(cell);
      picture.cells[indexOf({row, column})] = {cell.glyph, colours.foreground, colours.background};
    }
  }
  picture.cursor = {screen.cursorRow(), screen.cursorColumn()};
  return picture;
}

std::size_t glyphBytes(char32_t glyph) {
  if (glyph < 0x80) return 1;
  if (glyph < 0x800) return 2;
  return glyph < 0x10000 ? 3 : 4;
}

std::size_t leastBytesToChange(const Picture& before, const Picture& after, const TerminalStrings& terminal,
                               std::optional<PictureCell> pen) {
  // A row's shift is chosen by the glyphs it saves, before the search; the
  // moves it may force (it cannot start from the wrap after a full row) are
  // not weighed there, so drawing without any shift is searched as well.
  std::size_t least = infinite;
  for (const bool shifting : {true, false}) {
    Search search(before, after, terminal, shifting);
    least = std::min(least, search.run(before.cursor, pen));
  }
  return least;
}

std::size_t leastBytesToDraw(const Picture& picture, const TerminalStrings& terminal) {
  std::vector<PictureCell> clearColours{{U' ', -1, -1}};
  if (terminal.backgroundColourErase()) {
    clearColours.clear();
    for (const PictureCell& cell : picture.cells) {
      const PictureCell colours{U' ', cell.foreground, cell.background};
      if (std::find(clearColours.begin(), clearColours.end(), colours) == clearColours.end()) {
        clearColours.push_back(colours);
      }
    }
  }
  std::size_t least = infinite;
  for (const PictureCell& colours : clearColours) {
    Picture cleared;
    cleared.cells.fill(colours);
    cleared.cursor = {1, 1};
    const std::size_t setting =
        colours.foreground < 0 ? terminal.colour(true, -1) : terminal.colours(colours.foreground, colours.background);
    least = std::min(least, setting + terminal.clear() + leastBytesToChange(cleared, picture, terminal, colours));
  }
  return least;
}

}  // namespace quimbrel::bench
