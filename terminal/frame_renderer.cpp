#include "terminal/frame_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "terminal/control_sequences.h"

namespace quimbrel {
namespace {

// What the terminal shows where nobody knows: a cell no model has.
constexpr Cell unknownCell{0, {0xFF, 0xFF}};

constexpr std::size_t unusable = std::numeric_limits<std::size_t>::max();

// A run of glyphs is most of a first frame: copied in doubling blocks
// rather than a glyph at a time.
void appendRepeated(std::string& out, std::string_view piece, std::size_t times) {
  if (times == 0 || piece.empty()) return;
  const std::size_t start = out.size();
  const std::size_t total = piece.size() * times;
  out.resize(start + total);
  char* const first = out.data() + start;
  std::memcpy(first, piece.data(), piece.size());
  for (std::size_t done = piece.size(); done < total;) {
    const std::size_t step = std::min(done, total - done);
    std::memcpy(first + done, first, step);
    done += step;
  }
}

// rep takes the character to repeat, but the glyph may take several bytes
// in UTF-8: the glyph is written on its own, and what follows it in rep's
// bytes repeats it. Filled in with a stand-in letter to tell the two apart.
std::function<std::string(int)> repeatTailString(const std::string& rep) {
  return [&rep](int count) {
    const std::string filled = expanded(rep, 'x', count);
    if (filled.size() < 2 || filled[0] != 'x' || filled.find('x', 1) != std::string::npos) return std::string();
    return filled.substr(1);
  };
}

bool drawsInColour(const TerminalCapabilities& terminal) {
  return terminal.colourAllowed && terminal.colourCount >= 8 && !terminal.setForeground.empty() &&
         !terminal.setBackground.empty();
}

// DECSCUSR styles: 0 the terminal's default, then blinking and steady
// block, underline and bar.
constexpr int steadyBlock = 2;
constexpr int steadyUnderline = 4;
constexpr int largestCursorStyle = 6;

}  // namespace

FrameRenderer::FrameRenderer(TerminalCapabilities capabilities, int rowCount, int columnCount)
    : capabilities_(std::move(capabilities)),
      inColour_(drawsInColour(capabilities_)),
      rows_(rowCount),
      columns_(columnCount),
      moves_(capabilities_),
      erase_(countedString(capabilities_.eraseCells)),
      repeatTail_(repeatTailString(capabilities_.repeatGlyph)),
      insert_(countedString(capabilities_.insertCells, &capabilities_.insertCell)),
      delete_(countedString(capabilities_.deleteCells, &capabilities_.deleteCell)),
      foreground_(filledIn(capabilities_.setForeground)),
      background_(filledIn(capabilities_.setBackground)),
      clearToLineEnd_(expanded(capabilities_.clearToLineEnd)) {
  for (int code = 0; code < 256; ++code) {
    glyphs_[static_cast<std::size_t>(code)] = encodeGlyph(static_cast<std::uint8_t>(code), capabilities_);
    shiftCosts_.glyph[static_cast<std::size_t>(code)] =
        static_cast<std::uint8_t>(glyphs_[static_cast<std::size_t>(code)].length);
  }
  shiftCosts_.insert = [this](int count) { return insert_(count).size(); };
  shiftCosts_.remove = [this](int count) { return delete_(count).size(); };
}

std::string FrameRenderer::frame(const TextConsole& model) {
  std::string out;
  if (model.version() == 0) {
    if (shape_ != model.cursorShape()) showCursorShape(out, model.cursorShape());
    return out;
  }
  if (const int top = firstRowShown(model); top != top_) {
    top_ = top;
    repaintDue_ = true;
  }
  const bool afterClear = repaintDue_;
  if (repaintDue_) {
    // Room for a screen of glyphs and a few changes, made once.
    out.reserve(screenRows * screenColumns * 2);
    startOver(out);
    // Where the clear is known to leave black blanks, only the other cells
    // need drawing; elsewhere every cell is drawn over what it left.
    shown_.fill(clearLeavesBlackBlanks() ? Cell{} : unknownCell);
  }
  drawCells(out, model, afterClear);
  if (bellsSent_ < model.bellCount()) {
    const std::string bellBytes = capabilities_.audibleBell.empty() ? "\a" : expanded(capabilities_.audibleBell);
    for (; bellsSent_ < model.bellCount(); ++bellsSent_) out += bellBytes;
  }
  if (shape_ != model.cursorShape()) showCursorShape(out, model.cursorShape());
  const int column = model.cursorAfterRow() ? screenColumns : model.cursorColumn();
  moveCursor(out, {std::min(model.cursorRow() - top_ + 1, rows_), std::min(column, columns_)});
  drawn_ = true;
  return out;
}

void FrameRenderer::repaint(int rowCount, int columnCount) {
  rows_ = rowCount;
  columns_ = columnCount;
  repaintDue_ = true;
  pen_.reset();
}

std::string FrameRenderer::giveBack(std::optional<int> cursorStyle, CursorLeft left) {
  std::string out;
  if (!drawn_ && !shape_) return out;
  if (drawn_) {
    resetPen(out);
    if (left == CursorLeft::OnCleanLine) leaveCleanLine(out);
  }
  // The style last: the normal cursor of some terminals stops its blinking.
  const bool styleKnown = cursorStyle && *cursorStyle >= 0 && *cursorStyle <= largestCursorStyle;
  if (styleKnown && !capabilities_.setCursorStyle.empty()) {
    out += expanded(capabilities_.normalCursor);
    out += expanded(capabilities_.setCursorStyle, *cursorStyle);
  } else {
    out += expanded(capabilities_.resetCursorStyle);
    out += expanded(capabilities_.normalCursor);
  }
  drawn_ = false;
  repaintDue_ = true;
  pen_.reset();
  shape_.reset();
  return out;
}

std::string FrameRenderer::farewell() const {
  return expanded(capabilities_.exitLineDrawing) + expanded(capabilities_.exitAttributes) +
         expanded(capabilities_.resetCursorStyle) + expanded(capabilities_.normalCursor) + "\r\n";
}

// The shell's prompt must not land inside the form: the cursor goes to
// column 1 of the row below the lowest one showing anything, scrolling
// when that is the terminal's last row, and whatever lies below is erased.
// A screen that shows nothing stays as it is.
void FrameRenderer::leaveCleanLine(std::string& out) {
  const int lowest = lowestRowShowingAnything();
  if (lowest == 0) return;
  // Whatever else wrote to the terminal meanwhile, the line is the right one.
  cursor_.reset();
  if (lowest < rows_) {
    moveCursor(out, {lowest + 1, 1});
  } else {
    moveCursor(out, {rows_, 1});
    out += capabilities_.scrollForward.empty() ? "\n" : expanded(capabilities_.scrollForward);
    cursor_.reset();
  }
  out += expanded(capabilities_.clearToEnd);
}

int FrameRenderer::lowestRowShowingAnything() const {
  const auto showsSomething = [](const Cell& cell) {
    const bool blankGlyph = cell.glyph == ' ' || cell.glyph == 0 || cell.glyph == 255;
    return !blankGlyph || cell.colours.background != 0;
  };
  for (int row = visibleRows(); row >= 1; --row) {
    const auto* first = &shown_[static_cast<std::size_t>((row - 1) * screenColumns)];
    if (std::any_of(first, first + std::min(columns_, screenColumns), showsSomething)) return row;
  }
  return 0;
}

// A terminal shorter than the text window shows the model's rows down to
// the cursor's, so that the report and the key prompt under the form are
// in view; a taller one shows the model from its top.
int FrameRenderer::firstRowShown(const TextConsole& model) const {
  if (rows_ >= windowRows) return 1;
  return std::max(1, model.cursorRow() - rows_ + 1);
}

int FrameRenderer::visibleRows() const { return std::min(rows_, screenRows - top_ + 1); }

// The black screen every repaint starts from, whatever the terminal's own
// colours: a larger terminal shows the form at its top left on black.
void FrameRenderer::startOver(std::string& out) {
  std::string pen;
  resetPen(pen);
  switchPen(pen, penFor(Cell{}));
  out += joinedSgrs(pen);
  out += expanded(capabilities_.clearScreen);
  if (capabilities_.clearScreen.empty()) {
    cursor_.reset();
  } else {
    cursor_ = Position{1, 1};
  }
  shape_.reset();
  repaintDue_ = false;
}

// A clear in the black pen leaves black blanks on a terminal that erases in
// the background colour in force; without colours a blank is a blank.
bool FrameRenderer::clearLeavesBlackBlanks() const {
  return !capabilities_.clearScreen.empty() && (!inColour_ || capabilities_.backColourErase);
}

void FrameRenderer::drawCells(std::string& out, const TextConsole& model, bool afterClear) {
  const int width = std::min(columns_, screenColumns);
  // A wider terminal would push cells out past the form, or pull in what
  // lies beyond it; after a clear nothing is where it could be shifted from.
  const bool mayShift = !afterClear && columns_ <= screenColumns;
  for (int row = 1; row <= visibleRows(); ++row) {
    const std::span<const Cell> wanted(&model.cell(top_ + row - 1, 1), static_cast<std::size_t>(width));
    const std::span<Cell> shown(&shown_[static_cast<std::size_t>((row - 1) * screenColumns)],
                                static_cast<std::size_t>(width));
    if (sameCells(wanted.data(), shown.data(), wanted.size())) continue;
    if (mayShift) shiftRow(out, row, shown, wanted);
    drawRow(out, row, shown, wanted);
  }
}

// A delete, then an insert further on, puts back what lay beyond a line of
// text that shrank: a few shifts a row at the most.
void FrameRenderer::shiftRow(std::string& out, int row, std::span<Cell> shown, std::span<const Cell> wanted) {
  constexpr int mostShifts = 3;
  int from = 1;
  for (int shifts = 0; shifts < mostShifts; ++shifts) {
    const Cell made = cellMadeByShift();
    const std::optional<RowShift> shift = bestRowShift(shown, wanted, from, made, shiftCosts_);
    if (!shift) return;
    moveCursor(out, {row, shift->column});
    out += shift->count > 0 ? insert_(shift->count) : delete_(-shift->count);
    applyRowShift(shown, *shift, made);
    from = shift->column + std::max(shift->count, 0);
  }
}

// Where the terminal erases in the background colour in force, the cells a
// shift brings in are blanks in the pen; elsewhere nobody knows.
Cell FrameRenderer::cellMadeByShift() const {
  if (!inColour_ || !capabilities_.backColourErase || !pen_ || pen_->reverse || pen_->foreground < 0 ||
      pen_->background < 0) {
    return unknownCell;
  }
  const bool brightColours = capabilities_.colourCount >= 16;
  const int foreground = pen_->foreground + (!brightColours && pen_->bold ? 8 : 0);
  return Cell{' ', {static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(pen_->background)}};
}

// Each cell that differs, in runs of cells alike.
void FrameRenderer::drawRow(std::string& out, int row, std::span<Cell> shown, std::span<const Cell> wanted) {
  const int width = static_cast<int>(wanted.size());
  for (int column = 1; column <= width;) {
    const auto at = [](int c) { return static_cast<std::size_t>(c - 1); };
    if (sameCell(shown[at(column)], wanted[at(column)])) {
      ++column;
      continue;
    }
    int last = column;
    while (last < width && sameCell(wanted[at(last + 1)], wanted[at(column)])) ++last;
    while (sameCell(shown[at(last)], wanted[at(last)])) --last;
    column = drawRun(out, {row, column}, last, shown, wanted) + 1;
  }
}

// Cells `from` to `last` of a row, all alike: erased, one glyph repeated,
// or each written, whichever takes fewest bytes. Returns the last column
// it drew.
int FrameRenderer::drawRun(std::string& out, Position from, int last, std::span<Cell> shown,
                           std::span<const Cell> wanted) {
  const Cell& cell = wanted[static_cast<std::size_t>(from.column - 1)];
  const int count = last - from.column + 1;
  const int width = static_cast<int>(wanted.size());
  const std::string_view glyph = glyphs_[cell.glyph].bytes();
  const std::size_t written = glyph.size() * static_cast<std::size_t>(count);
  Erase erase;
  std::size_t erased = unusable;
  if (erasable(cell)) {
    const bool toRowEnd = std::all_of(wanted.begin() + last, wanted.end(), [&](const Cell& c) { return c == cell; });
    erase = erasing(count, toRowEnd);
    // An erase leaves the cursor where it was: what comes next on the row
    // takes a move more.
    const bool moreOnRow = !sameCells(&wanted[static_cast<std::size_t>(last)], &shown[static_cast<std::size_t>(last)],
                                      wanted.size() - static_cast<std::size_t>(last));
    if (!erase.bytes.empty() && erase.bytes.size() < written) {
      erased = erase.bytes.size() + (moreOnRow ? shortestMove(from, {from.row, last + 1}, false).size() : 0);
    }
  }
  const std::string repeat = repeating(cell, count, {from.row, last});
  const std::size_t repeatedBytes = repeat.empty() ? unusable : glyph.size() + repeat.size();
  if (erased < std::min(repeatedBytes, written)) {
    moveCursor(out, from);
    switchPen(out, penToDraw(cell));
    out += erase.bytes;
    std::fill(shown.begin() + (from.column - 1), erase.toRowEnd ? shown.end() : shown.begin() + last, cell);
    return erase.toRowEnd ? width : last;
  }
  if (repeatedBytes < written) {
    moveForGlyph(out, from);
    switchPen(out, penToDraw(cell));
    out += glyph;
    out += repeat;
    std::fill(shown.begin() + (from.column - 1), shown.begin() + last, cell);
    passGlyphs({from.row, last});
    return last;
  }
  // The cells not shown yet, each stretch of them written in one go.
  const Pen pen = penToDraw(cell);
  const auto at = [](int column) { return static_cast<std::size_t>(column - 1); };
  for (int column = from.column; column <= last;) {
    if (sameCell(shown[at(column)], cell)) {
      ++column;
      continue;
    }
    int end = column;
    while (end < last && !sameCell(shown[at(end + 1)], cell)) ++end;
    std::fill(shown.begin() + at(column), shown.begin() + at(end + 1), cell);
    const int lastWritten = mayWrite({from.row, end}) ? end : end - 1;
    if (lastWritten >= column) {
      moveForGlyph(out, {from.row, column});
      switchPen(out, pen);
      appendRepeated(out, glyph, static_cast<std::size_t>(lastWritten - column + 1));
      passGlyphs({from.row, lastWritten});
    }
    column = end + 1;
  }
  return last;
}

// A blank the terminal can make by erasing in the pen's background.
bool FrameRenderer::erasable(const Cell& cell) const {
  const GlyphEncoding& glyph = glyphs_[cell.glyph];
  return glyph.bytes() == " " && !glyph.lineDrawing && inColour_ && capabilities_.backColourErase;
}

// The cells counted, or the rest of the row, erased.
FrameRenderer::Erase FrameRenderer::erasing(int count, bool toRowEnd) {
  Erase cells{erase_(count), false};
  // The row of a wider terminal goes on past the form.
  if (toRowEnd && columns_ <= screenColumns) {
    Erase rest{clearToLineEnd_, true};
    if (!rest.bytes.empty() && (cells.bytes.empty() || rest.bytes.size() < cells.bytes.size())) return rest;
  }
  return cells;
}

// What follows the glyph to repeat it up to `last`; empty where that does
// not pay or cannot be done. Only a printable ASCII character: tmux and
// other emulators that answer to xterm's name repeat no other.
std::string FrameRenderer::repeating(const Cell& cell, int count, Position last) {
  const GlyphEncoding& glyph = glyphs_[cell.glyph];
  const bool printableAscii = glyph.length == 1 && glyph.text[0] >= ' ' && glyph.text[0] < '\x7F';
  if (count < 2 || !printableAscii || glyph.lineDrawing || !mayWrite(last)) return {};
  return repeatTail_(count);
}

// On a terminal that wraps at once after its last column (am without
// xenl), writing its bottom right cell would scroll the whole screen; that
// one cell is left undrawn. The form never uses it.
bool FrameRenderer::mayWrite(Position at) const {
  const bool wrapsAtOnce = capabilities_.autoMargins && !capabilities_.wrapPending;
  return !(wrapsAtOnce && at.row == rows_ && at.column == columns_);
}

// The cursor after glyphs written up to `last`. After the last column
// terminals differ (wrapped, or waiting to wrap): only those that wait are
// followed.
void FrameRenderer::passGlyphs(Position last) {
  if (last.column < columns_) {
    cursor_ = Position{last.row, last.column + 1};
  } else if (capabilities_.autoMargins && capabilities_.wrapPending) {
    cursor_ = Position{last.row, columns_ + 1};
  } else {
    cursor_.reset();
  }
}

void FrameRenderer::moveCursor(std::string& out, Position to) {
  if (cursor_ == to) return;
  out += shortestMove(cursor_, to, true);
  cursor_ = to;
}

// Waiting after the last column, the cursor is where the next glyph of the
// next row goes.
void FrameRenderer::moveForGlyph(std::string& out, Position to) {
  if (cursor_ && cursor_->column > columns_ && cursor_->row + 1 == to.row && to.column == 1) {
    cursor_ = to;
    return;
  }
  moveCursor(out, to);
}

// The terminal's shortest move, or writing again what the cells on the way
// already show.
std::string FrameRenderer::shortestMove(std::optional<Position> from, Position to, bool mayRewrite) {
  std::string best = moves_.shortest(from, to, columns_);
  const bool rightAlongRow = from && from->row == to.row && from->column < to.column;
  // Each cell written again takes a byte at least.
  if (mayRewrite && rightAlongRow && static_cast<std::size_t>(to.column - from->column) < best.size()) {
    std::optional<std::string> rewrite = rewriteUpTo(*from, to);
    if (rewrite && rewrite->size() < best.size()) best = std::move(*rewrite);
  }
  return best;
}

// Moving right by writing again what the cells in between already show,
// when they show it in the pen in use.
std::optional<std::string> FrameRenderer::rewriteUpTo(Position from, Position to) const {
  if (!pen_) return std::nullopt;
  std::string bytes;
  for (int column = from.column; column < to.column; ++column) {
    const Cell& cell = shown_[static_cast<std::size_t>((to.row - 1) * screenColumns + (column - 1))];
    if (cell == unknownCell || penToDraw(cell) != *pen_) return std::nullopt;
    bytes += glyphs_[cell.glyph].bytes();
  }
  return bytes;
}

FrameRenderer::Pen FrameRenderer::penFor(const Cell& cell) const {
  const GlyphEncoding& glyph = glyphs_[cell.glyph];
  Colours colours = cell.colours;
  if (glyph.swapsColours) colours = {colours.background, static_cast<std::uint8_t>(colours.foreground & 7)};
  Pen pen;
  pen.lineDrawing = glyph.lineDrawing;
  const bool bright = colours.foreground >= 8;
  if (inColour_) {
    const bool brightColours = capabilities_.colourCount >= 16;
    pen.foreground = brightColours ? colours.foreground : colours.foreground & 7;
    pen.background = colours.background & 7;
    pen.bold = bright && !brightColours;
  } else {
    pen.reverse = colours.background != 0;
    pen.bold = bright;
  }
  return pen;
}

// A blank shows only its background: where the terminal erases in the
// background in force, the pen in use serves with that background alone.
FrameRenderer::Pen FrameRenderer::penToDraw(const Cell& cell) const {
  Pen pen = penFor(cell);
  if (!erasable(cell) || !pen_ || pen_->bold || pen_->reverse || pen_->lineDrawing) return pen;
  Pen kept = *pen_;
  kept.background = pen.background;
  return kept;
}

// The attributes one after another, where the terminal reads them as ECMA-48
// SGRs joined into one.
void FrameRenderer::switchPen(std::string& out, const Pen& pen) {
  if (pen_ == pen) return;
  std::string change;
  // Attributes are only ever switched off all together.
  if (!pen_ || (pen_->bold && !pen.bold) || (pen_->reverse && !pen.reverse)) resetPen(change);
  const Pen now = *pen_;
  if (pen.bold && !now.bold) change += expanded(capabilities_.enterBold);
  if (pen.reverse && !now.reverse) change += expanded(capabilities_.enterReverse);
  if (pen.foreground != now.foreground) change += foreground_(pen.foreground);
  if (pen.background != now.background) change += background_(pen.background);
  if (pen.lineDrawing != now.lineDrawing) {
    change += expanded(pen.lineDrawing ? capabilities_.enterLineDrawing : capabilities_.exitLineDrawing);
  }
  out += joinedSgrs(change);
  pen_ = pen;
}

// sgr0 leaves the line-drawing set alone on some terminals, so it is left
// explicitly, and also when nobody knows whether it is in use; not twice
// where sgr0 leaves it itself.
void FrameRenderer::resetPen(std::string& out) {
  const std::string reset = expanded(capabilities_.exitAttributes);
  const std::string leave = expanded(capabilities_.exitLineDrawing);
  if ((!pen_ || pen_->lineDrawing) && reset.find(leave) == std::string::npos) out += leave;
  out += reset;
  pen_ = Pen{};
}

// Underline and lower half must look different: DECSCUSR where the terminal
// has it, otherwise its normal and its very visible cursor.
void FrameRenderer::showCursorShape(std::string& out, CursorShape shape) {
  const bool wasShown = shape_ && *shape_ != CursorShape::Hidden;
  if (shape == CursorShape::Hidden) {
    out += expanded(capabilities_.hideCursor);
  } else if (!capabilities_.setCursorStyle.empty()) {
    if (!wasShown) out += expanded(capabilities_.normalCursor);
    out += expanded(capabilities_.setCursorStyle, shape == CursorShape::Underline ? steadyUnderline : steadyBlock);
  } else {
    out += expanded(capabilities_.normalCursor);
    if (shape == CursorShape::LowerHalf) out += expanded(capabilities_.veryVisibleCursor);
  }
  shape_ = shape;
}

}  // namespace quimbrel
