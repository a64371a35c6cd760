#include "terminal/terminal_capabilities.h"

#include <algorithm>

#include "terminal/parameter_strings.h"

// Last of all: its capability macros (bell, lines, columns, tab...) would
// rename those words anywhere after it.
#include <term.h>

namespace quimbrel {
namespace {

// Null: absent; -1: cancelled (or, from tigetstr, not a string capability).
std::string stringOf(const char* text) {
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
  return text;
}

// The extended capabilities (Ss, Se) have no place of their own in the
// entry: they are looked up by name.
std::string stringCapability(const char* name) { return stringOf(tigetstr(name)); }

thread_local std::string* tputsTarget = nullptr;

int appendToTarget(int byte) {
  tputsTarget->push_back(static_cast<char>(byte));
  return byte;
}

// tputs strips the padding marks of the entry; a string without any is
// sent as it is.
std::string padded(const std::string& text) {
  if (text.find("$<") == std::string::npos) return text;
  std::string out;
  tputsTarget = &out;
  tputs(text.c_str(), 1, appendToTarget);
  tputsTarget = nullptr;
  return out;
}

// A string that names no parameter (%p) is in the manner of termcap, which
// takes them from the stack as it goes: the terminfo library fills those in.
std::string filled(const std::string& capability, int first, int second) {
  const bool termcapManner = capability.find('%') != std::string::npos && capability.find("%p") == std::string::npos;
  if (termcapManner) return tiparm(capability.c_str(), first, second);
  const int parameters[] = {first, second};
  return withParameters(capability, parameters);
}

}  // namespace

std::string expanded(const std::string& capability) { return padded(capability); }

std::string expanded(const std::string& capability, int parameter) {
  return capability.empty() ? std::string() : padded(filled(capability, parameter, 0));
}

std::string expanded(const std::string& capability, int first, int second) {
  return capability.empty() ? std::string() : padded(filled(capability, first, second));
}

std::optional<TerminalCapabilities> loadTerminfo(const char* terminalType, std::vector<KeyString>* keys) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  // No descriptor: the five questions terminfo would put to the terminal
  // answer nothing the program uses.
  if (setupterm(terminalType, -1, &status) != 0) return std::nullopt;
  TerminalCapabilities c;
  c.clearScreen = stringOf(clear_screen);
  c.cursorAddress = stringOf(cursor_address);
  c.columnAddress = stringOf(column_address);
  c.rowAddress = stringOf(row_address);
  c.cursorRightBy = stringOf(parm_right_cursor);
  c.cursorLeftBy = stringOf(parm_left_cursor);
  c.cursorDownBy = stringOf(parm_down_cursor);
  c.cursorUpBy = stringOf(parm_up_cursor);
  c.cursorRightOne = stringOf(cursor_right);
  c.cursorLeftOne = stringOf(cursor_left);
  c.cursorDownOne = stringOf(cursor_down);
  c.cursorUpOne = stringOf(cursor_up);
  c.carriageReturn = stringOf(carriage_return);
  c.exitAttributes = stringOf(exit_attribute_mode);
  c.enterReverse = stringOf(enter_reverse_mode);
  c.enterBold = stringOf(enter_bold_mode);
  c.setForeground = stringOf(set_a_foreground);
  c.setBackground = stringOf(set_a_background);
  c.hideCursor = stringOf(cursor_invisible);
  c.normalCursor = stringOf(cursor_normal);
  c.veryVisibleCursor = stringOf(cursor_visible);
  c.setCursorStyle = stringCapability("Ss");
  c.resetCursorStyle = stringCapability("Se");
  c.enterLineDrawing = stringOf(enter_alt_charset_mode);
  c.exitLineDrawing = stringOf(exit_alt_charset_mode);
  c.lineDrawingPairs = stringOf(acs_chars);
  c.audibleBell = stringOf(bell);
  c.clearToEnd = stringOf(clr_eos);
  c.clearToLineEnd = stringOf(clr_eol);
  c.eraseCells = stringOf(erase_chars);
  c.repeatGlyph = stringOf(repeat_char);
  c.insertCells = stringOf(parm_ich);
  c.insertCell = stringOf(insert_character);
  c.deleteCells = stringOf(parm_dch);
  c.deleteCell = stringOf(delete_character);
  c.scrollForward = stringOf(scroll_forward);
  c.colourCount = max_colors;
  c.autoMargins = auto_right_margin > 0;
  c.wrapPending = eat_newline_glitch > 0;
  c.backColourErase = back_color_erase > 0;
  c.defaultRows = std::max(0, static_cast<int>(lines));
  c.defaultColumns = std::max(0, static_cast<int>(columns));
  if (keys != nullptr) *keys = keyStringsOfCurrentEntry();
  // Everything needed is copied; whoever had terminfo loaded before keeps it.
  TERMINAL* const loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
  return c;
}

}  // namespace quimbrel
