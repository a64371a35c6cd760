#include "terminal/terminal_capabilities.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "terminal/parameter_strings.h"
#include "terminal/terminfo_entry.h"

// Last of all: its capability macros (bell, lines, columns, tab...) would
// rename those words anywhere after it.
#include <term.h>

namespace quimbrel {
namespace {

thread_local std::string* tputsTarget = nullptr;

int appendToTarget(int byte) {
  tputsTarget->push_back(static_cast<char>(byte));
  return byte;
}

// tputs strips the padding marks of the entry; a string without any is
// sent as it is.
std::string padded(std::string text) {
  if (text.find("$<") == std::string::npos) return text;
  std::string out;
  tputsTarget = &out;
  tputs(text.c_str(), 1, appendToTarget);
  tputsTarget = nullptr;
  return out;
}

// A refused expansion (longer than any terminal's string) sends nothing.
std::string filled(const std::string& capability, int first, int second) {
  const int parameters[] = {first, second};
  return withParameters(capability, parameters).value_or(std::string());
}

// A string whose expansion is refused at the far corner of any screen is
// of no use: the terminal is taken to lack it.
std::string usable(std::string_view text) {
  constexpr int farCorner[] = {999, 999};
  if (text.find('%') != std::string_view::npos && !withParameters(text, farCorner)) return {};
  return std::string(text);
}

}  // namespace

// A whole positive number, as for every terminfo program.
int sizeFromEnvironment(const char* name, int fromEntry) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fromEntry;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  return *end == '\0' && value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : fromEntry;
}

std::string expanded(const std::string& capability) { return padded(capability); }

std::string expanded(const std::string& capability, int parameter) {
  return capability.empty() ? std::string() : padded(filled(capability, parameter, 0));
}

std::string expanded(const std::string& capability, int first, int second) {
  return capability.empty() ? std::string() : padded(filled(capability, first, second));
}

std::optional<TerminalCapabilities> loadTerminfo(const char* terminalType, std::vector<KeyString>* keys) {
  const std::optional<TerminfoEntry> entry = TerminfoEntry::load(terminalType);
  if (!entry) return std::nullopt;
  const auto text = [&](int which) { return usable(entry->string(which)); };
  namespace t = terminfo;
  TerminalCapabilities c;
  c.clearScreen = text(t::clearScreen);
  c.cursorAddress = text(t::cursorAddress);
  c.columnAddress = text(t::columnAddress);
  c.rowAddress = text(t::rowAddress);
  c.cursorRightBy = text(t::parmRightCursor);
  c.cursorLeftBy = text(t::parmLeftCursor);
  c.cursorDownBy = text(t::parmDownCursor);
  c.cursorUpBy = text(t::parmUpCursor);
  c.cursorRightOne = text(t::cursorRight);
  c.cursorLeftOne = text(t::cursorLeft);
  c.cursorDownOne = text(t::cursorDown);
  c.cursorUpOne = text(t::cursorUp);
  c.carriageReturn = text(t::carriageReturn);
  c.exitAttributes = text(t::exitAttributeMode);
  c.enterReverse = text(t::enterReverseMode);
  c.enterBold = text(t::enterBoldMode);
  c.setForeground = text(t::setAForeground);
  c.setBackground = text(t::setABackground);
  c.hideCursor = text(t::cursorInvisible);
  c.normalCursor = text(t::cursorNormal);
  c.veryVisibleCursor = text(t::cursorVisible);
  c.setCursorStyle = usable(entry->extendedString("Ss"));
  c.resetCursorStyle = usable(entry->extendedString("Se"));
  c.enterLineDrawing = text(t::enterAltCharsetMode);
  c.exitLineDrawing = text(t::exitAltCharsetMode);
  c.lineDrawingPairs = text(t::acsChars);
  c.audibleBell = text(t::audibleBell);
  c.clearToEnd = text(t::clrEos);
  c.clearToLineEnd = text(t::clrEol);
  c.eraseCells = text(t::eraseChars);
  c.repeatGlyph = text(t::repeatChar);
  c.insertCells = text(t::parmIch);
  c.insertCell = text(t::insertCharacter);
  c.deleteCells = text(t::parmDch);
  c.deleteCell = text(t::deleteCharacter);
  c.scrollForward = text(t::scrollForward);
  c.colourCount = entry->number(t::maxColors);
  c.autoMargins = entry->flag(t::autoRightMargin);
  c.wrapPending = entry->flag(t::eatNewlineGlitch);
  c.backColourErase = entry->flag(t::backColorErase);
  c.defaultRows = std::max(0, sizeFromEnvironment("LINES", entry->number(t::lineCount)));
  c.defaultColumns = std::max(0, sizeFromEnvironment("COLUMNS", entry->number(t::columnCount)));
  if (keys != nullptr) *keys = keyStringsOf(*entry);
  return c;
}

}  // namespace quimbrel
