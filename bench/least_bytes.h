#pragma once
// The least bytes a terminal needs to show a picture or a change of it,
// counted from its terminfo strings: the floor the program's own output is
// set against.

#include <cstddef>
#include <string>

#include "console/text_console.h"

namespace quimbrel::bench {

struct Position {
  int row;
  int column;
};

// The expanded terminfo strings of one terminal type.
class TerminalStrings {
 public:
  explicit TerminalStrings(const std::string& terminalType);

  // The shortest of the moves the terminal has (absolute, along a row or a
  // column, by a count, one step at a time) from `from` to `to`.
  std::size_t leastMove(Position from, Position to) const;
  // From anywhere, the cursor's place unknown.
  std::size_t absoluteMove(Position to) const;
  // Setting the foreground or the background colour.
  std::size_t colour(bool foreground, int index) const;
  std::size_t clear() const { return clear_.size(); }
  std::size_t cursorStyle(int style) const;  // DECSCUSR
  std::size_t leftOne() const { return cursorLeftOne_.size(); }

 private:
  std::string cursorAddress_, columnAddress_, rowAddress_, rightBy_, leftBy_, upBy_, downBy_;
  std::string cursorRightOne_, cursorLeftOne_, cursorUpOne_, cursorDownOne_;
  std::string setForeground_, setBackground_, clear_, setCursorStyle_;
};

// A full screen from nothing: one colour setting and a clear, then for
// each run of cells that differ from the cleared blank one cursor move (or
// the blanks in between, when fewer bytes), one colour change wherever the
// colours change along the drawing order, the glyphs in UTF-8, and at the
// end the cursor to its place in its shape.
std::size_t leastBytesToDraw(const TextConsole& picture, const TerminalStrings& terminal);

// The UTF-8 bytes of one code page 437 glyph.
std::size_t glyphBytes(std::uint8_t code);

}  // namespace quimbrel::bench
