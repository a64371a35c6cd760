#include "terminal/terminal_capabilities.h"

#include <algorithm>

// Last of all: its capability macros (bell, lines, columns, tab...) would
// rename those words anywhere after it.
#include <term.h>

namespace quimbrel {
namespace {

std::string stringCapability(const char* name) {
  const char* text = tigetstr(name);
  // Null: absent; -1: not a string capability of this entry.
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
  return text;
}

thread_local std::string* tputsTarget = nullptr;

int appendToTarget(int byte) {
  tputsTarget->push_back(static_cast<char>(byte));
  return byte;
}

// tputs strips the padding marks of the entry.
std::string padded(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  tputsTarget = &out;
  tputs(text, 1, appendToTarget);
  tputsTarget = nullptr;
  return out;
}

}  // namespace

std::string expanded(const std::string& capability) {
  return capability.empty() ? std::string() : padded(capability.c_str());
}

std::string expanded(const std::string& capability, int parameter) {
  return capability.empty() ? std::string() : padded(tiparm(capability.c_str(), parameter));
}

std::string expanded(const std::string& capability, int first, int second) {
  return capability.empty() ? std::string() : padded(tiparm(capability.c_str(), first, second));
}

std::optional<TerminalCapabilities> loadTerminfo(const char* terminalType, int fd, std::vector<KeyString>* keys) {
  TERMINAL* const previous = cur_term;
  int status = 0;
  if (setupterm(terminalType, fd, &status) != 0) return std::nullopt;
  TerminalCapabilities c;
  c.clearScreen = stringCapability("clear");
  c.cursorAddress = stringCapability("cup");
  c.columnAddress = stringCapability("hpa");
  c.rowAddress = stringCapability("vpa");
  c.cursorRightBy = stringCapability("cuf");
  c.cursorLeftBy = stringCapability("cub");
  c.cursorDownBy = stringCapability("cud");
  c.cursorUpBy = stringCapability("cuu");
  c.cursorRightOne = stringCapability("cuf1");
  c.cursorLeftOne = stringCapability("cub1");
  c.cursorDownOne = stringCapability("cud1");
  c.cursorUpOne = stringCapability("cuu1");
  c.carriageReturn = stringCapability("cr");
  c.exitAttributes = stringCapability("sgr0");
  c.enterReverse = stringCapability("rev");
  c.enterBold = stringCapability("bold");
  c.setForeground = stringCapability("setaf");
  c.setBackground = stringCapability("setab");
  c.hideCursor = stringCapability("civis");
  c.normalCursor = stringCapability("cnorm");
  c.veryVisibleCursor = stringCapability("cvvis");
  c.setCursorStyle = stringCapability("Ss");
  c.resetCursorStyle = stringCapability("Se");
  c.enterLineDrawing = stringCapability("smacs");
  c.exitLineDrawing = stringCapability("rmacs");
  c.lineDrawingPairs = stringCapability("acsc");
  c.audibleBell = stringCapability("bel");
  c.clearToEnd = stringCapability("ed");
  c.clearToLineEnd = stringCapability("el");
  c.eraseCells = stringCapability("ech");
  c.repeatGlyph = stringCapability("rep");
  c.insertCells = stringCapability("ich");
  c.insertCell = stringCapability("ich1");
  c.deleteCells = stringCapability("dch");
  c.deleteCell = stringCapability("dch1");
  c.scrollForward = stringCapability("ind");
  c.colourCount = tigetnum("colors");
  c.autoMargins = tigetflag("am") > 0;
  c.wrapPending = tigetflag("xenl") > 0;
  c.backColourErase = tigetflag("bce") > 0;
  c.defaultRows = std::max(0, tigetnum("lines"));
  c.defaultColumns = std::max(0, tigetnum("cols"));
  if (keys != nullptr) *keys = keyStringsOfCurrentEntry();
  // Everything needed is copied; whoever had terminfo loaded before keeps it.
  TERMINAL* const loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
  return c;
}

}  // namespace quimbrel
