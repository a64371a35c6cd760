#include "bench/terminal_strings.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

// Last: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::bench {
namespace {

std::string capability(const char* name) {
  const char* text = tigetstr(name);
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
  return text;
}

// The length filled in, with the padding marks of the entry taken out as
// tputs would; unusable when the terminal lacks the string.
template <typename... Parameters>
std::size_t lengthOf(const std::string& text, Parameters... parameters) {
  if (text.empty()) return unusable;
  const char* filled = sizeof...(Parameters) > 0 ? tiparm(text.c_str(), parameters...) : text.c_str();
  if (filled == nullptr) return unusable;
  std::string bytes = filled;
  for (std::size_t mark; (mark = bytes.find("$<")) != std::string::npos;) {
    bytes.erase(mark, bytes.find('>', mark) - mark + 1);
  }
  return bytes.size();
}

std::size_t times(std::size_t once, int count) { return once >= unusable ? unusable : once * count; }

std::string filledIn(const std::string& text, int parameter) {
  const char* filled = text.empty() ? nullptr : tiparm(text.c_str(), parameter);
  return filled == nullptr ? std::string() : filled;
}

// By a count, or the one-step form repeated, whichever is shorter. A count
// of 1 of an ECMA-48 cursor move, insert, delete or erase may be left out:
// 1 is its default.
template <typename Array>
void fillByCount(Array& lengths, const char* byCount, const char* oneStep) {
  const std::string counted = capability(byCount);
  const std::size_t step = lengthOf(capability(oneStep));
  lengths[0] = 0;
  for (int count = 1; count < static_cast<int>(lengths.size()); ++count) {
    lengths[count] = std::min(lengthOf(counted, count), times(step, count));
  }
  const std::string once = filledIn(counted, 1);
  if (once.size() == 4 && once.starts_with("\x1b[1") &&
      std::string_view("ABCD@PX").find(once[3]) != std::string::npos) {
    lengths[1] = std::min<std::size_t>(lengths[1], 3);
  }
}

// The SGR parameters of a colour string, empty where it is no SGR.
std::string sgrParameters(const std::string& filled) {
  if (filled.size() < 4 || !filled.starts_with("\x1b[") || filled.back() != 'm') return {};
  const std::string parameters = filled.substr(2, filled.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string::npos ? parameters : std::string();
}

}  // namespace

TerminalStrings::TerminalStrings(const std::string& terminalType) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(terminalType.c_str(), -1, &status) != 0) throw std::runtime_error("no terminfo for " + terminalType);
  const std::string cup = capability("cup");
  const std::string hpa = capability("hpa");
  const std::string vpa = capability("vpa");
  for (int row = 1; row <= benchRows; ++row) {
    for (int column = 1; column <= benchColumns; ++column)
      cursorAddress_[row][column] = lengthOf(cup, row - 1, column - 1);
    toRow_[row] = lengthOf(vpa, row - 1);
  }
  for (int column = 1; column <= benchColumns; ++column) toColumn_[column] = lengthOf(hpa, column - 1);
  fillByCount(right_, "cuf", "cuf1");
  fillByCount(left_, "cub", "cub1");
  fillByCount(up_, "cuu", "cuu1");
  fillByCount(down_, "cud", "cud1");
  fillByCount(erase_, "ech", "");
  fillByCount(insert_, "ich", "ich1");
  fillByCount(delete_, "dch", "dch1");
  const std::string rep = capability("rep");
  repeat_[0] = 0;
  for (int count = 1; count <= benchColumns; ++count) {
    const std::size_t whole = lengthOf(rep, 'x', count + 1);
    repeat_[count] = whole >= unusable ? unusable : whole - 1;  // less the glyph
  }
  const std::string setaf = capability("setaf");
  const std::string setab = capability("setab");
  for (int index = 0; index < 16; ++index) {
    foreground_[index] = lengthOf(setaf, index);
    background_[index] = lengthOf(setab, index);
  }
  // Both colours in one SGR: its introducer and final once, a semicolon between.
  for (int foreground = 0; foreground < 16; ++foreground) {
    const std::string first = sgrParameters(filledIn(setaf, foreground));
    for (int background = 0; background < 16; ++background) {
      const std::string second = sgrParameters(filledIn(setab, background));
      const std::size_t apart = std::min(foreground_[foreground] + background_[background], unusable);
      bothColours_[foreground][background] =
          first.empty() || second.empty() ? apart : std::min(apart, first.size() + second.size() + 4);
    }
  }
  const std::string ss = capability("Ss");
  for (int style = 0; style < 10; ++style) cursorStyle_[style] = lengthOf(ss, style);
  carriageReturn_ = lengthOf(capability("cr"));
  home_ = lengthOf(capability("home"));
  defaultColours_ = lengthOf(capability("op"));
  clear_ = lengthOf(capability("clear"));
  eraseToEnd_ = lengthOf(capability("el"));
  backgroundColourErase_ = tigetflag("bce") > 0;
  wrapsOnNextGlyph_ = tigetflag("am") > 0 && tigetflag("xenl") > 0;
  // Every length is taken: whoever had terminfo loaded before keeps it.
  TERMINAL* const loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
}

std::size_t TerminalStrings::alongRowAndColumn(Position from, Position to) const {
  const int across = to.column - from.column;
  const int down = to.row - from.row;
  const std::size_t alongRow =
      across == 0 ? 0 : std::min(toColumn_[to.column], across > 0 ? right_[across] : left_[-across]);
  const std::size_t alongColumn = down == 0 ? 0 : std::min(toRow_[to.row], down > 0 ? down_[down] : up_[-down]);
  return std::min(alongRow + alongColumn, unusable);
}

std::size_t TerminalStrings::leastMove(Position from, Position to) const {
  if (from == to) return 0;
  return std::min({absoluteMove(to), alongRowAndColumn(from, to),
                   carriageReturn_ + alongRowAndColumn({from.row, 1}, to), home_ + alongRowAndColumn({1, 1}, to)});
}

std::size_t TerminalStrings::moveAfterRow(int row, Position to) const {
  return std::min(
      {absoluteMove(to), carriageReturn_ + alongRowAndColumn({row, 1}, to), home_ + alongRowAndColumn({1, 1}, to)});
}

std::size_t TerminalStrings::colour(bool foreground, int index) const {
  if (index < 0 || index >= 16) return defaultColours_;
  return foreground ? foreground_[index] : background_[index];
}

std::size_t TerminalStrings::colours(int foreground, int background) const {
  if (foreground < 0 || foreground >= 16 || background < 0 || background >= 16) {
    return std::min(colour(true, foreground) + colour(false, background), unusable);
  }
  return bothColours_[foreground][background];
}

}  // namespace quimbrel::bench
