#include "terminal/builtin_description.h"

#include <string>

namespace quimbrel {
namespace {

// Each string in the terminfo language, as an entry would hold it. No
// repeat (REP): emulators that answer to xterm's name repeat only some
// characters. No cursor styles and no line-drawing set: the glyphs go in
// UTF-8.
struct BuiltInString {
  std::string TerminalCapabilities::*capability;
  const char* text;
};

constexpr BuiltInString builtInStrings[] = {
    {&TerminalCapabilities::clearScreen, "\x1b[H\x1b[2J"},
    {&TerminalCapabilities::cursorAddress, "\x1b[%i%p1%d;%p2%dH"},
    {&TerminalCapabilities::columnAddress, "\x1b[%i%p1%dG"},
    {&TerminalCapabilities::rowAddress, "\x1b[%i%p1%dd"},
    {&TerminalCapabilities::cursorRightBy, "\x1b[%p1%dC"},
    {&TerminalCapabilities::cursorLeftBy, "\x1b[%p1%dD"},
    {&TerminalCapabilities::cursorDownBy, "\x1b[%p1%dB"},
    {&TerminalCapabilities::cursorUpBy, "\x1b[%p1%dA"},
    {&TerminalCapabilities::cursorRightOne, "\x1b[C"},
    {&TerminalCapabilities::cursorLeftOne, "\b"},
    {&TerminalCapabilities::cursorDownOne, "\n"},
    {&TerminalCapabilities::cursorUpOne, "\x1b[A"},
    {&TerminalCapabilities::carriageReturn, "\r"},
    {&TerminalCapabilities::exitAttributes, "\x1b[m"},
    {&TerminalCapabilities::enterReverse, "\x1b[7m"},
    {&TerminalCapabilities::enterBold, "\x1b[1m"},
    {&TerminalCapabilities::setForeground, "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m"},
    {&TerminalCapabilities::setBackground, "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m"},
    {&TerminalCapabilities::hideCursor, "\x1b[?25l"},
    {&TerminalCapabilities::normalCursor, "\x1b[?25h"},
    {&TerminalCapabilities::audibleBell, "\a"},
    {&TerminalCapabilities::clearToEnd, "\x1b[J"},
    {&TerminalCapabilities::clearToLineEnd, "\x1b[K"},
    {&TerminalCapabilities::eraseCells, "\x1b[%p1%dX"},
    {&TerminalCapabilities::insertCells, "\x1b[%p1%d@"},
    {&TerminalCapabilities::deleteCells, "\x1b[%p1%dP"},
    {&TerminalCapabilities::scrollForward, "\n"},
};

}  // namespace

TerminalCapabilities builtInDescription() {
  TerminalCapabilities c;
  for (const BuiltInString& s : builtInStrings) c.*s.capability = s.text;
  c.colourCount = 16;
  c.autoMargins = true;
  c.wrapPending = true;
  c.defaultRows = sizeFromEnvironment("LINES", 24);
  c.defaultColumns = sizeFromEnvironment("COLUMNS", 80);
  c.utf8 = true;
  return c;
}

}  // namespace quimbrel
