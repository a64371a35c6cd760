#include "terminal/cursor_moves.h"

#include <utility>

#include "terminal/parameter_strings.h"

namespace quimbrel {
namespace {

// Keeps the shortest of the moves it is given; an empty one is none.
struct Shortest {
  std::string best;
  void consider(std::string candidate) {
    if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
  }
};

}  // namespace

CursorMoves::CursorMoves(const TerminalCapabilities& capabilities)
    : capabilities_(capabilities),
      fewestAbsoluteBytes_(fewestExpandedBytes(capabilities.cursorAddress)),
      right_(countedString(capabilities.cursorRightBy, &capabilities.cursorRightOne)),
      left_(countedString(capabilities.cursorLeftBy, &capabilities.cursorLeftOne)),
      // A line feed may come out as a new line, so the one-row step is only
      // taken after a carriage return.
      down_(countedString(capabilities.cursorDownBy)),
      downAfterReturn_(countedString(capabilities.cursorDownBy, &capabilities.cursorDownOne)),
      up_(countedString(capabilities.cursorUpBy, &capabilities.cursorUpOne)),
      toColumn_(filledIn(capabilities.columnAddress)),
      toRow_(filledIn(capabilities.rowAddress)),
      carriageReturn_(capabilities.carriageReturnKept ? expanded(capabilities.carriageReturn) : std::string()) {}

// The absolute move wins a tie; it is only filled in where it can win.
std::string CursorMoves::shortest(std::optional<CursorPosition> from, CursorPosition to, int columns) {
  const auto absolute = [&] { return expanded(capabilities_.cursorAddress, to.row - 1, to.column - 1); };
  if (!from) return absolute();
  Shortest moves;
  if (from->column <= columns) {
    if (from->row == to.row) {
      moves.consider(alongRow(*from, to));
    } else if (from->column == to.column) {
      moves.consider(toRow_(to.row - 1));
      moves.consider(to.row > from->row ? down_(to.row - from->row) : up_(from->row - to.row));
    }
  }
  moves.consider(fromColumnOne(*from, to));
  if (!moves.best.empty() && fewestAbsoluteBytes_ > moves.best.size()) return moves.best;
  std::string move = absolute();
  return !move.empty() && (moves.best.empty() || move.size() <= moves.best.size()) ? move : moves.best;
}

std::string CursorMoves::alongRow(CursorPosition from, CursorPosition to) {
  const int distance = to.column - from.column;
  Shortest moves{toColumn_(to.column - 1)};
  moves.consider(distance > 0 ? right_(distance) : left_(-distance));
  return moves.best;
}

// A carriage return, then down or up, then right; or line feeds where the
// tty sends each as a new line.
std::string CursorMoves::fromColumnOne(CursorPosition from, CursorPosition to) {
  Shortest moves;
  const std::string right = to.column > 1 ? alongRow({to.row, 1}, to) : std::string();
  if (to.column > 1 && right.empty()) return {};
  if (capabilities_.newLineReturns && capabilities_.cursorDownOne == "\n" && to.row > from.row) {
    moves.consider(std::string(static_cast<std::size_t>(to.row - from.row), '\n') + right);
  }
  if (carriageReturn_.empty()) return moves.best;
  std::string vertical;
  if (to.row != from.row) {
    vertical = to.row > from.row ? downAfterReturn_(to.row - from.row) : up_(from.row - to.row);
    const std::string& absolute = toRow_(to.row - 1);
    if (vertical.empty() || (!absolute.empty() && absolute.size() < vertical.size())) vertical = absolute;
    if (vertical.empty()) return moves.best;
  }
  moves.consider(carriageReturn_ + vertical + right);
  return moves.best;
}

}  // namespace quimbrel
