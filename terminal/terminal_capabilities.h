#pragma once
// What the renderer uses of a terminal, read from its terminfo entry, and
// the filling in of its strings. Nothing here does I/O on the terminal.

#include <optional>
#include <string>
#include <vector>

#include "terminal/terminfo_keys.h"

namespace quimbrel {

// A terminal's terminfo strings (empty when the terminal lacks one) and
// numbers, and facts of the host.
struct TerminalCapabilities {
  std::string clearScreen;        // clear: also homes the cursor
  std::string cursorAddress;      // cup
  std::string columnAddress;      // hpa
  std::string rowAddress;         // vpa
  std::string cursorRightBy;      // cuf
  std::string cursorLeftBy;       // cub
  std::string cursorDownBy;       // cud
  std::string cursorUpBy;         // cuu
  std::string cursorRightOne;     // cuf1
  std::string cursorLeftOne;      // cub1
  std::string cursorDownOne;      // cud1: often a line feed
  std::string cursorUpOne;        // cuu1
  std::string carriageReturn;     // cr
  std::string exitAttributes;     // sgr0
  std::string enterReverse;       // rev
  std::string enterBold;          // bold
  std::string setForeground;      // setaf
  std::string setBackground;      // setab
  std::string hideCursor;         // civis
  std::string normalCursor;       // cnorm
  std::string veryVisibleCursor;  // cvvis
  std::string setCursorStyle;     // Ss: DECSCUSR with the style number
  std::string resetCursorStyle;   // Se
  std::string enterLineDrawing;   // smacs
  std::string exitLineDrawing;    // rmacs
  std::string lineDrawingPairs;   // acsc
  std::string audibleBell;        // bel
  std::string clearToEnd;         // ed: from the cursor to the end of the screen
  std::string clearToLineEnd;     // el: from the cursor to the end of the row
  std::string eraseCells;         // ech: blanks from the cursor on, which stays
  std::string repeatGlyph;        // rep: a character and its count
  std::string insertCells;        // ich: the rest of the row right by a count
  std::string insertCell;         // ich1
  std::string deleteCells;        // dch: the rest of the row left by a count
  std::string deleteCell;         // dch1
  std::string scrollForward;      // ind: at the bottom row, the screen up one row
  int colourCount = -1;           // colors; below 8 the screen is drawn in normal and reverse video
  bool autoMargins = false;       // am
  bool wrapPending = false;       // xenl: writing the last column does not wrap yet
  bool backColourErase = false;   // bce: erasing fills with the background colour in force
  int defaultRows = 0;            // lines
  int defaultColumns = 0;         // cols
  // From the host: the locale's codeset is UTF-8; NO_COLOR was not asked
  // for; the tty passes a carriage return on as it is; it sends a line
  // feed as carriage return and line feed.
  bool utf8 = true;
  bool colourAllowed = true;
  bool carriageReturnKept = true;
  bool newLineReturns = false;
};

// The capabilities of `terminalType` from the terminfo database, nullopt
// when it has no entry. A string whose expansion is refused where the
// cursor goes farthest is left out, as if the entry lacked it. With
// `keys`, the entry's key strings go there too, from the same reading.
// The terminal itself is not asked anything: LINES and COLUMNS, or else
// the entry's size, are the defaults for a terminal that does not know its
// own.
std::optional<TerminalCapabilities> loadTerminfo(const char* terminalType, std::vector<KeyString>* keys = nullptr);

// LINES or COLUMNS, which stand in for a size the terminal does not tell;
// `fromEntry` where the variable is not set to a size.
int sizeFromEnvironment(const char* name, int fromEntry);

// A capability's bytes as sent, its padding marks taken out; with
// parameters, filled in. Empty for an empty capability, and for one whose
// expansion is refused as longer than any terminal's string.
std::string expanded(const std::string& capability);
std::string expanded(const std::string& capability, int parameter);
std::string expanded(const std::string& capability, int first, int second);

}  // namespace quimbrel
