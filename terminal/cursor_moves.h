#pragma once
// The shortest way a terminal's cursor gets from one cell to another, among
// the moves its terminfo strings offer.

#include <optional>
#include <string>

#include "terminal/counted_strings.h"
#include "terminal/terminal_capabilities.h"

namespace quimbrel {

// Row and column from 1; a column past the terminal's last: after it,
// where the next glyph starts the next row.
struct CursorPosition {
  int row;
  int column;
  friend bool operator==(CursorPosition, CursorPosition) = default;
};

class CursorMoves {
 public:
  // Refers to `capabilities`, which must outlive it.
  explicit CursorMoves(const TerminalCapabilities& capabilities);
  CursorMoves(const CursorMoves&) = delete;
  CursorMoves& operator=(const CursorMoves&) = delete;

  // From an unknown place, or from after the last of `columns`, only the
  // moves that do not depend on where the cursor is.
  std::string shortest(std::optional<CursorPosition> from, CursorPosition to, int columns);

 private:
  std::string alongRow(CursorPosition from, CursorPosition to);
  std::string fromColumnOne(CursorPosition from, CursorPosition to);

  const TerminalCapabilities& capabilities_;
  std::size_t fewestAbsoluteBytes_;  // of any absolute move
  ByCount right_, left_, down_, downAfterReturn_, up_;
  ByCount toColumn_, toRow_;    // by column or row from 0
  std::string carriageReturn_;  // empty where it cannot be used
};

}  // namespace quimbrel
