#include "bench/least_bytes.h"

#include <algorithm>
#include <stdexcept>

#include "console/cp437.h"

// Last: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::bench {
namespace {

std::string capability(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
  return text;
}

// Filled in, with the padding marks of the entry taken out as tputs would.
template <typename... Parameters>
std::string expanded(const std::string& text, Parameters... parameters) {
  if (text.empty()) return {};
  const char* filled = sizeof...(Parameters) > 0 ? tiparm(text.c_str(), parameters...) : text.c_str();
  std::string bytes = filled != nullptr ? filled : "";
  for (std::size_t mark; (mark = bytes.find("$<")) != std::string::npos;) {
    bytes.erase(mark, bytes.find('>', mark) - mark + 1);
  }
  return bytes;
}

// Unusable strings count as too long to be chosen.
constexpr std::size_t unusable = 1u << 20;

std::size_t lengthOf(const std::string& bytes) { return bytes.empty() ? unusable : bytes.size(); }

std::size_t repeatedLength(const std::string& once, int times) {
  return once.empty() ? unusable : once.size() * static_cast<std::size_t>(times);
}

const Cell clearedCell{' ', greyOnBlack};

}  // namespace

TerminalStrings::TerminalStrings(const std::string& terminalType) {
  int status = 0;
  if (setupterm(terminalType.c_str(), -1, &status) != 0) throw std::runtime_error("no terminfo for " + terminalType);
  cursorAddress_ = capability("cup");
  columnAddress_ = capability("hpa");
  rowAddress_ = capability("vpa");
  rightBy_ = capability("cuf");
  leftBy_ = capability("cub");
  upBy_ = capability("cuu");
  downBy_ = capability("cud");
  cursorRightOne_ = capability("cuf1");
  cursorLeftOne_ = expanded(capability("cub1"));
  cursorUpOne_ = capability("cuu1");
  cursorDownOne_ = capability("cud1");
  setForeground_ = capability("setaf");
  setBackground_ = capability("setab");
  clear_ = expanded(capability("clear"));
  setCursorStyle_ = capability("Ss");
}

std::size_t TerminalStrings::absoluteMove(Position to) const {
  return lengthOf(expanded(cursorAddress_, to.row - 1, to.column - 1));
}

std::size_t TerminalStrings::leastMove(Position from, Position to) const {
  if (from.row == to.row && from.column == to.column) return 0;
  std::size_t best = absoluteMove(to);
  const int across = to.column - from.column;
  const int down = to.row - from.row;
  std::size_t alongRow = across == 0 ? 0 : lengthOf(expanded(columnAddress_, to.column - 1));
  if (across > 0) {
    alongRow = std::min({alongRow, lengthOf(expanded(rightBy_, across)), repeatedLength(cursorRightOne_, across)});
  } else if (across < 0) {
    alongRow = std::min({alongRow, lengthOf(expanded(leftBy_, -across)),
                         repeatedLength(expanded(cursorLeftOne_), -across)});
  }
  std::size_t alongColumn = down == 0 ? 0 : lengthOf(expanded(rowAddress_, to.row - 1));
  if (down > 0) {
    alongColumn = std::min({alongColumn, lengthOf(expanded(downBy_, down)), repeatedLength(cursorDownOne_, down)});
  } else if (down < 0) {
    alongColumn = std::min({alongColumn, lengthOf(expanded(upBy_, -down)), repeatedLength(cursorUpOne_, -down)});
  }
  return std::min(best, alongRow + alongColumn);
}

std::size_t TerminalStrings::colour(bool foreground, int index) const {
  return expanded(foreground ? setForeground_ : setBackground_, index).size();
}

std::size_t TerminalStrings::cursorStyle(int style) const { return expanded(setCursorStyle_, style).size(); }

std::size_t glyphBytes(std::uint8_t code) {
  const char32_t character = unicodeOf(code);
  if (character < 0x80) return 1;
  return character < 0x800 ? 2 : 3;
}

std::size_t leastBytesToDraw(const TextConsole& picture, const TerminalStrings& terminal) {
  std::size_t bytes = terminal.colour(true, clearedCell.colours.foreground) +
                      terminal.colour(false, clearedCell.colours.background) + terminal.clear();
  Colours pen = clearedCell.colours;
  Position cursor{1, 1};
  bool cursorKnown = true;  // unknown after the last column: the terminal may wrap or wait
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = picture.cell(row, column);
      if (cell == clearedCell) continue;
      const Position at{row, column};
      if (!cursorKnown || cursor.row != row || cursor.column != column) {
        const std::size_t move = cursorKnown ? terminal.leastMove(cursor, at) : terminal.absoluteMove(at);
        const bool blanksBetween = cursorKnown && cursor.row == row && cursor.column < column;
        bytes += blanksBetween ? std::min<std::size_t>(move, column - cursor.column) : move;
      }
      if (cell.colours.foreground != pen.foreground) bytes += terminal.colour(true, cell.colours.foreground);
      if (cell.colours.background != pen.background) bytes += terminal.colour(false, cell.colours.background);
      pen = cell.colours;
      bytes += glyphBytes(cell.glyph);
      cursorKnown = column < screenColumns;
      cursor = {row, column + 1};
    }
  }
  const Position resting{picture.cursorRow(), picture.cursorColumn()};
  bytes += cursorKnown ? terminal.leastMove(cursor, resting) : terminal.absoluteMove(resting);
  constexpr int steadyBlock = 2;
  constexpr int steadyUnderline = 4;
  if (picture.cursorShape() == CursorShape::Underline) bytes += terminal.cursorStyle(steadyUnderline);
  if (picture.cursorShape() == CursorShape::LowerHalf) bytes += terminal.cursorStyle(steadyBlock);
  return bytes;
}

}  // namespace quimbrel::bench
