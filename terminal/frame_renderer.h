#pragma once
// Shows the console model on a terminal known only by its terminfo strings.
// Each frame is the difference between the model and the last frame sent,
// as bytes: an unchanged screen costs nothing, a typed character about its
// own bytes. It takes what the terminal offers: runs of one glyph repeated,
// blanks erased, a row's cells shifted for an insert or a delete. Nothing
// here does I/O on the terminal; the caller writes the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/text_console.h"
#include "terminal/counted_strings.h"
#include "terminal/cursor_moves.h"
#include "terminal/glyph_encoding.h"
#include "terminal/row_shift.h"
#include "terminal/terminal_capabilities.h"

namespace quimbrel {

// Where the cursor is left when the terminal is handed back: on a clean line
// below everything shown, for the shell's prompt, or where the last frame
// put it, on a screen the program has cleared at its normal end.
enum class CursorLeft { OnCleanLine, AsShown };

class FrameRenderer {
 public:
  FrameRenderer(TerminalCapabilities capabilities, int rowCount, int columnCount);
  // Its shift costs refer to its own strings.
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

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

  // The bytes that hand the terminal back: pen reset, the cursor left as
  // `left` says (on a clean line: at its column 1, the rest of the screen
  // erased), visible in `cursorStyle` (a DECSCUSR style, the one the
  // terminal had) or else in its normal shape. When nothing was drawn the
  // cursor stays where other output left it; when the cursor was never
  // hidden either, nothing at all.
  std::string giveBack(std::optional<int> cursorStyle = std::nullopt, CursorLeft left = CursorLeft::OnCleanLine);

  // What hands the terminal back when the program ends abnormally and the
  // frames are not known to have arrived: the line-drawing set left, the
  // pen reset, the cursor visible in its normal shape, a new line.
  std::string farewell() const;

  const TerminalCapabilities& capabilities() const { return capabilities_; }

 private:
  using Position = CursorPosition;

  // The attributes the terminal draws with.
  struct Pen {
    int foreground = -1;  // -1: the terminal's own colours
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool lineDrawing = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  struct Erase {
    std::string bytes;  // empty: not possible
    bool toRowEnd = false;
  };

  void startOver(std::string& out);
  bool clearLeavesBlackBlanks() const;
  void drawCells(std::string& out, const TextConsole& model, bool afterClear);
  void shiftRow(std::string& out, int row, std::span<Cell> shown, std::span<const Cell> wanted);
  void drawRow(std::string& out, int row, std::span<Cell> shown, std::span<const Cell> wanted);
  int drawRun(std::string& out, Position from, int last, std::span<Cell> shown, std::span<const Cell> wanted);
  bool erasable(const Cell& cell) const;
  Erase erasing(int count, bool toRowEnd);
  std::string repeating(const Cell& cell, int count, Position last);
  void passGlyphs(Position last);
  void moveCursor(std::string& out, Position to);
  void moveForGlyph(std::string& out, Position to);
  std::string shortestMove(std::optional<Position> from, Position to, bool mayRewrite);
  std::optional<std::string> rewriteUpTo(Position from, Position to) const;
  Cell cellMadeByShift() const;
  void switchPen(std::string& out, const Pen& pen);
  void resetPen(std::string& out);
  void showCursorShape(std::string& out, CursorShape shape);
  Pen penFor(const Cell& cell) const;
  Pen penToDraw(const Cell& cell) const;
  bool mayWrite(Position at) const;
  int firstRowShown(const TextConsole& model) const;
  int visibleRows() const;
  int lowestRowShowingAnything() const;
  void leaveCleanLine(std::string& out);

  TerminalCapabilities capabilities_;
  bool inColour_;  // colours sent, else normal and reverse video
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
  CursorMoves moves_;
  ByCount erase_, repeatTail_, insert_, delete_;
  ByCount foreground_, background_;  // by colour
  std::string clearToLineEnd_;
  ShiftCosts shiftCosts_;
};

}  // namespace quimbrel
