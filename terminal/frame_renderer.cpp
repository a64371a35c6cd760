#include "terminal/frame_renderer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "console/cp437.h"

// Last of all: its capability macros (bell, lines, columns, tab...) would
// rename those words anywhere after it.
#include <term.h>

namespace quimbrel {
namespace {

// --- terminfo access ---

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

// tputs strips the padding marks of the entry; the bytes go to `out`.
void appendPadded(std::string& out, const char* text) {
  tputsTarget = &out;
  tputs(text, 1, appendToTarget);
  tputsTarget = nullptr;
}

std::string expanded(const std::string& capability) {
  std::string text;
  if (!capability.empty()) appendPadded(text, capability.c_str());
  return text;
}

template <typename... Parameters>
std::string expanded(const std::string& capability, Parameters... parameters) {
  std::string text;
  if (capability.empty()) return text;
  if (const char* filled = tiparm(capability.c_str(), parameters...)) appendPadded(text, filled);
  return text;
}

std::string repeated(const std::string& capability, int times) {
  const std::string once = expanded(capability);
  std::string text;
  for (int i = 0; i < times; ++i) text += once;
  return text;
}

// --- glyphs ---

constexpr std::uint8_t fullBlock = 219;

// What stands for a glyph outside printable ASCII when the terminal can
// show neither its Unicode character nor a line-drawing equivalent.
constexpr std::string_view controlStandIns = " oO****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char houseStandIn = '^';
constexpr std::string_view upperStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "::#|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(controlStandIns.size() == 32 && upperStandIns.size() == 128);

char standInFor(std::uint8_t code) {
  if (code < 32) return controlStandIns[code];
  if (code == 127) return houseStandIn;
  if (code > 127) return upperStandIns[code - 128];
  return static_cast<char>(code);
}

// The glyphs the classic line-drawing set has, by its letters; double lines
// come out single, the shades as its one checkerboard.
struct LineDrawingName {
  std::uint8_t code;
  char name;
};
constexpr LineDrawingName lineDrawingNames[] = {
    {176, 'a'}, {177, 'a'}, {178, 'a'}, {179, 'x'}, {186, 'x'}, {196, 'q'}, {205, 'q'},
    {191, 'k'}, {184, 'k'}, {183, 'k'}, {187, 'k'}, {192, 'm'}, {212, 'm'}, {211, 'm'},
    {200, 'm'}, {217, 'j'}, {190, 'j'}, {189, 'j'}, {188, 'j'}, {218, 'l'}, {213, 'l'},
    {214, 'l'}, {201, 'l'}, {195, 't'}, {198, 't'}, {199, 't'}, {204, 't'}, {180, 'u'},
    {181, 'u'}, {182, 'u'}, {185, 'u'}, {193, 'v'}, {207, 'v'}, {208, 'v'}, {202, 'v'},
    {194, 'w'}, {209, 'w'}, {210, 'w'}, {203, 'w'}, {197, 'n'}, {216, 'n'}, {215, 'n'},
    {206, 'n'}, {248, 'f'}, {241, 'g'}, {243, 'y'}, {242, 'z'}, {227, '{'}, {156, '}'},
    {4, '`'},   {7, '~'},   {249, '~'}, {250, '~'}, {24, '-'},  {30, '-'},  {25, '.'},
    {31, '.'},  {26, '+'},  {16, '+'},  {27, ','},  {17, ','},
};

// The byte the terminal's line-drawing set shows for `code`, if it has one.
std::optional<char> lineDrawingByte(std::uint8_t code, const TerminalCapabilities& terminal) {
  if (terminal.enterLineDrawing.empty()) return std::nullopt;
  const auto* entry = std::find_if(std::begin(lineDrawingNames), std::end(lineDrawingNames),
                                   [code](const LineDrawingName& n) { return n.code == code; });
  if (entry == std::end(lineDrawingNames)) return std::nullopt;
  const std::string& pairs = terminal.lineDrawingPairs;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == entry->name) return pairs[i + 1];
  }
  return std::nullopt;
}

std::string utf8Of(char32_t character) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (character < 0x80) return {unit(character)};
  if (character < 0x800) return {unit(0xC0 | (character >> 6)), unit(0x80 | (character & 0x3F))};
  return {unit(0xE0 | (character >> 12)), unit(0x80 | ((character >> 6) & 0x3F)),
          unit(0x80 | (character & 0x3F))};
}

GlyphEncoding encodeGlyph(std::uint8_t code, const TerminalCapabilities& terminal) {
  if (terminal.utf8) return {utf8Of(unicodeOf(code))};
  if (code >= 32 && code < 127) return {std::string(1, static_cast<char>(code))};
  // A blank in swapped colours is a full block on any terminal.
  if (code == fullBlock) return {" ", false, true};
  if (const std::optional<char> byte = lineDrawingByte(code, terminal)) return {std::string(1, *byte), true};
  return {std::string(1, standInFor(code))};
}

bool drawsInColour(const TerminalCapabilities& terminal) {
  return terminal.colourAllowed && terminal.colourCount >= 8 && !terminal.setForeground.empty() &&
         !terminal.setBackground.empty();
}

// DECSCUSR styles.
constexpr int steadyBlock = 2;
constexpr int steadyUnderline = 4;

}  // namespace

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
  c.cursorRightOne = stringCapability("cuf1");
  c.cursorLeftOne = stringCapability("cub1");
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

FrameRenderer::FrameRenderer(TerminalCapabilities capabilities, int rowCount, int columnCount)
    : capabilities_(std::move(capabilities)), rows_(rowCount), columns_(columnCount) {
  for (int code = 0; code < 256; ++code) {
    glyphs_[static_cast<std::size_t>(code)] = encodeGlyph(static_cast<std::uint8_t>(code), capabilities_);
  }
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
  bool everyCell = false;
  if (repaintDue_) {
    startOver(out);
    // Where the clear is known to leave black blanks, only the other cells
    // need drawing; elsewhere every cell is drawn over what it left.
    if (clearLeavesBlackBlanks()) {
      shown_.fill(Cell{});
    } else {
      everyCell = true;
    }
  }
  drawCells(out, model, everyCell);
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

std::string FrameRenderer::giveBack() {
  std::string out;
  if (!drawn_ && !shape_) return out;
  if (drawn_) {
    resetPen(out);
    leaveCleanLine(out);
  }
  out += expanded(capabilities_.resetCursorStyle);
  out += expanded(capabilities_.normalCursor);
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
// A screen that shows nothing (the normal end's clear) stays as it is.
void FrameRenderer::leaveCleanLine(std::string& out) {
  const int lowest = lowestRowShowingAnything();
  if (lowest == 0) return;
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
  resetPen(out);
  switchPen(out, penFor(Cell{}));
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
  return !capabilities_.clearScreen.empty() && (!drawsInColour(capabilities_) || capabilities_.backColourErase);
}

void FrameRenderer::drawCells(std::string& out, const TextConsole& model, bool everyCell) {
  const int visibleColumns = std::min(columns_, screenColumns);
  for (int row = 1; row <= visibleRows(); ++row) {
    for (int column = 1; column <= visibleColumns; ++column) {
      const Cell& cell = model.cell(top_ + row - 1, column);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
      if (!everyCell && shown == cell) continue;
      shown = cell;
      if (mayWrite({row, column})) drawCell(out, {row, column}, cell);
    }
  }
}

// On a terminal that wraps at once after its last column (am without
// xenl), writing its bottom right cell would scroll the whole screen; that
// one cell is left undrawn. The form never uses it.
bool FrameRenderer::mayWrite(Position at) const {
  const bool wrapsAtOnce = capabilities_.autoMargins && !capabilities_.wrapPending;
  return !(wrapsAtOnce && at.row == rows_ && at.column == columns_);
}

void FrameRenderer::drawCell(std::string& out, Position at, const Cell& cell) {
  moveCursor(out, at);
  switchPen(out, penFor(cell));
  out += glyphs_[cell.glyph].bytes;
  // After the last column terminals differ (wrapped, or waiting to wrap):
  // the next move is an absolute one.
  if (at.column < columns_) {
    cursor_ = Position{at.row, at.column + 1};
  } else {
    cursor_.reset();
  }
}

// The shortest of the moves the terminal has.
void FrameRenderer::moveCursor(std::string& out, Position to) {
  if (cursor_ == to) return;
  std::string best = expanded(capabilities_.cursorAddress, to.row - 1, to.column - 1);
  const auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_ && cursor_->row == to.row) {
    const int distance = to.column - cursor_->column;
    consider(expanded(capabilities_.columnAddress, to.column - 1));
    if (distance > 0) {
      consider(expanded(capabilities_.cursorRightBy, distance));
      consider(repeated(capabilities_.cursorRightOne, distance));
      if (std::optional<std::string> rewrite = rewriteUpTo(to)) consider(std::move(*rewrite));
    } else {
      consider(expanded(capabilities_.cursorLeftBy, -distance));
      consider(repeated(capabilities_.cursorLeftOne, -distance));
    }
  } else if (cursor_ && cursor_->column == to.column) {
    consider(expanded(capabilities_.rowAddress, to.row - 1));
  }
  out += best;
  cursor_ = to;
}

// Moving right by writing again what the cells in between already show,
// when they show it in the pen in use.
std::optional<std::string> FrameRenderer::rewriteUpTo(Position to) const {
  if (!pen_) return std::nullopt;
  std::string bytes;
  for (int column = cursor_->column; column < to.column; ++column) {
    const Cell& cell = shown_[static_cast<std::size_t>((to.row - 1) * screenColumns + (column - 1))];
    if (penFor(cell) != *pen_) return std::nullopt;
    bytes += glyphs_[cell.glyph].bytes;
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
  if (drawsInColour(capabilities_)) {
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

void FrameRenderer::switchPen(std::string& out, const Pen& pen) {
  if (pen_ == pen) return;
  // Attributes are only ever switched off all together.
  if (!pen_ || (pen_->bold && !pen.bold) || (pen_->reverse && !pen.reverse)) resetPen(out);
  const Pen now = *pen_;
  if (pen.bold && !now.bold) out += expanded(capabilities_.enterBold);
  if (pen.reverse && !now.reverse) out += expanded(capabilities_.enterReverse);
  if (pen.foreground != now.foreground) out += expanded(capabilities_.setForeground, pen.foreground);
  if (pen.background != now.background) out += expanded(capabilities_.setBackground, pen.background);
  if (pen.lineDrawing != now.lineDrawing) {
    out += expanded(pen.lineDrawing ? capabilities_.enterLineDrawing : capabilities_.exitLineDrawing);
  }
  pen_ = pen;
}

// sgr0 leaves the line-drawing set alone on some terminals, so it is left
// explicitly, and also when nobody knows whether it is in use.
void FrameRenderer::resetPen(std::string& out) {
  if (!pen_ || pen_->lineDrawing) out += expanded(capabilities_.exitLineDrawing);
  out += expanded(capabilities_.exitAttributes);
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
