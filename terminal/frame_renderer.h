#pragma once
// Shows the console model on a terminal known only by its terminfo strings.
// Each frame is the difference between the model and the last frame sent,
// as bytes: an unchanged screen costs nothing, a typed character about its
// own bytes. Nothing here does I/O on the terminal; the caller writes the
// bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "terminal/terminfo_keys.h"

namespace quimbrel {

// What the renderer uses of a terminal: its terminfo strings (empty when the
// terminal lacks one) and numbers, and two facts of the host.
struct TerminalCapabilities {
  std::string clearScreen;           // clear: also homes the cursor
  std::string cursorAddress;         // cup
  std::string columnAddress;         // hpa
  std::string rowAddress;            // vpa
  std::string cursorRightBy;         // cuf
  std::string cursorLeftBy;          // cub
  std::string cursorRightOne;        // cuf1
  std::string cursorLeftOne;         // cub1
  std::string exitAttributes;        // sgr0
  std::string enterReverse;          // rev
  std::string enterBold;             // bold
  std::string setForeground;         // setaf
  std::string setBackground;         // setab
  std::string hideCursor;            // civis
  std::string normalCursor;          // cnorm
  std::string veryVisibleCursor;     // cvvis
  std::string setCursorStyle;        // Ss: DECSCUSR with the style number
  std::string resetCursorStyle;      // Se
  std::string enterLineDrawing;      // smacs
  std::string exitLineDrawing;       // rmacs
  std::string lineDrawingPairs;      // acsc
  std::string audibleBell;           // bel
  std::string clearToEnd;            // ed: from the cursor to the end of the screen
  std::string scrollForward;         // ind: at the bottom row, the screen up one row
  int colourCount = -1;              // colors; below 8 the screen is drawn in normal and reverse video
  bool autoMargins = false;          // am
  bool wrapPending = false;          // xenl: writing the last column does not wrap yet
  bool backColourErase = false;      // bce: a clear fills with the background colour in force
  int defaultRows = 0;               // lines
  int defaultColumns = 0;            // cols
  // From the host: the locale's codeset is UTF-8; NO_COLOR was not asked for.
  bool utf8 = true;
  bool colourAllowed = true;
};

// The capabilities of `terminalType` from the terminfo database, nullopt
// when it has no entry. `fd` is the terminal the entry is for. With `keys`,
// the entry's key strings go there too, from the same reading.
std::optional<TerminalCapabilities> loadTerminfo(const char* terminalType, int fd,
                                                 std::vector<KeyString>* keys = nullptr);

// How one code page 437 glyph goes to the terminal.
struct GlyphEncoding {
  std::string bytes;
  bool lineDrawing = false;   // sent in the line-drawing set
  bool swapsColours = false;  // a full block drawn as a blank in swapped colours
};

class FrameRenderer {
 public:
  FrameRenderer(TerminalCapabilities capabilities, int rowCount, int columnCount);

  // The bytes that bring the terminal from the last frame sent to `model`.
  // The first frame, and the first after repaint() or giveBack(), clears the
  // terminal and draws every cell. A model that was never written to draws
  // nothing: the terminal keeps what it showed, and only the cursor is
  // hidden when the model's is. A terminal shorter than the model shows
  // its rows down to the cursor's.
  std::string frame(const TextConsole& model);

  // The terminal now has this size and may show anything: the next frame
  // draws everything again.
  void repaint(int rowCount, int columnCount);

  // The bytes that hand the terminal back: pen reset, the cursor at column
  // 1 of a clean line below everything shown (the rest of the screen
  // erased), visible in its normal shape. When nothing was drawn the cursor
  // stays where other output left it; when the cursor was never hidden
  // either, nothing at all.
  std::string giveBack();

  // What hands the terminal back when the program ends abnormally and the
  // frames are not known to have arrived: the line-drawing set left, the
  // pen reset, the cursor visible in its normal shape, a new line.
  std::string farewell() const;

  const TerminalCapabilities& capabilities() const { return capabilities_; }

 private:
  struct Position {
    int row;
    int column;
    friend bool operator==(Position, Position) = default;
  };

  // The attributes the terminal draws with.
  struct Pen {
    int foreground = -1;  // -1: the terminal's own colours
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool lineDrawing = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  void startOver(std::string& out);
  bool clearLeavesBlackBlanks() const;
  void drawCells(std::string& out, const TextConsole& model, bool everyCell);
  void drawCell(std::string& out, Position at, const Cell& cell);
  void moveCursor(std::string& out, Position to);
  std::optional<std::string> rewriteUpTo(Position to) const;
  void switchPen(std::string& out, const Pen& pen);
  void resetPen(std::string& out);
  void showCursorShape(std::string& out, CursorShape shape);
  Pen penFor(const Cell& cell) const;
  bool mayWrite(Position at) const;
  int firstRowShown(const TextConsole& model) const;
  int visibleRows() const;
  int lowestRowShowingAnything() const;
  void leaveCleanLine(std::string& out);

  TerminalCapabilities capabilities_;
  std::array<GlyphEncoding, 256> glyphs_;
  int rows_;
  int columns_;
  bool repaintDue_ = true;
  bool drawn_ = false;
  int top_ = 1;  // the model's row on the terminal's first row
  std::array<Cell, screenRows * screenColumns> shown_{};
  std::optional<Pen> pen_;            // nullopt: not known
  std::optional<Position> cursor_;    // nullopt: not known
  std::optional<CursorShape> shape_;  // nullopt: not known
  std::uint64_t bellsSent_ = 0;
};

}  // namespace quimbrel
