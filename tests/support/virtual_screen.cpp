#include "tests/support/virtual_screen.h"

#include <stdexcept>
#include <utility>

#include <vterm.h>

namespace quimbrel::testing {

ColourPair coloursShown(const ScreenCell& cell) {
  if (cell.reverse) return {cell.background, cell.foreground};
  return {cell.foreground, cell.background};
}

bool looksLike(const ScreenCell& cell, char32_t glyph, ColourPair colours) {
  const ColourPair shown = coloursShown(cell);
  if (cell.glyph != glyph) return false;
  return glyph == U' ' ? shown.background == colours.background : shown == colours;
}

std::string utf8Of(char32_t character) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (character < 0x80) return {unit(character)};
  if (character < 0x800) return {unit(0xC0 | (character >> 6)), unit(0x80 | (character & 0x3F))};
  if (character < 0x10000) {
    return {unit(0xE0 | (character >> 12)), unit(0x80 | ((character >> 6) & 0x3F)), unit(0x80 | (character & 0x3F))};
  }
  return {unit(0xF0 | (character >> 18)), unit(0x80 | ((character >> 12) & 0x3F)),
          unit(0x80 | ((character >> 6) & 0x3F)), unit(0x80 | (character & 0x3F))};
}

namespace {

int paletteIndex(const VTermColor& colour, bool isForeground) {
  if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return defaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return otherColour;
}

ShownCursor shapeOf(int value) {
  switch (value) {
    case VTERM_PROP_CURSORSHAPE_BLOCK: return ShownCursor::Block;
    case VTERM_PROP_CURSORSHAPE_UNDERLINE: return ShownCursor::Underline;
    case VTERM_PROP_CURSORSHAPE_BAR_LEFT: return ShownCursor::BarLeft;
    default: return ShownCursor::Unknown;
  }
}

}  // namespace

// libvterm calls back with C signatures; these forward to the screen.
struct VirtualScreenCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto& screen = *static_cast<VirtualScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: screen.cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: screen.cursorShape_ = shapeOf(value->number); break;
      case VTERM_PROP_CURSORBLINK: screen.cursorBlinking_ = value->boolean != 0; break;
      case VTERM_PROP_ALTSCREEN: screen.altScreenEntered_ = screen.altScreenEntered_ || value->boolean != 0; break;
      default: break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VirtualScreen*>(user)->bells_;
    return 1;
  }
  static int scrolled(int, const VTermScreenCell*, void* user) {
    ++static_cast<VirtualScreen*>(user)->scrolledLines_;
    return 1;
  }
  static void output(const char* bytes, std::size_t length, void* user) {
    auto& screen = *static_cast<VirtualScreen*>(user);
    if (screen.reply_) screen.reply_(std::string_view(bytes, length));
  }
};

namespace {

const VTermScreenCallbacks screenCallbacks = {
    nullptr,  // damage
    nullptr,  // moverect
    nullptr,  // movecursor
    &VirtualScreenCallbacks::settermprop,
    &VirtualScreenCallbacks::bell,
    nullptr,                            // resize
    &VirtualScreenCallbacks::scrolled,  // sb_pushline
    nullptr,                            // sb_popline
};

}  // namespace

std::string AsciiRepeatFilter::pass(std::string_view bytes) {
  std::string passed;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (state_ == State::Ground) {
      if (byte != 0x1B) {
        afterAscii_ = byte >= 0x20 && byte < 0x7F;
        passed += c;
        continue;
      }
      state_ = State::Escape;
      sequence_.clear();
    }
    sequence_ += c;
    // An escape's intermediates up to its final byte; a CSI's parameters
    // and intermediates up to its own.
    const bool intermediate = byte >= 0x20 && byte <= 0x2F;
    if (state_ == State::Escape && sequence_.size() == 2 && byte == '[') {
      state_ = State::Sequence;
    } else if (state_ == State::Escape && (sequence_.size() == 1 || intermediate)) {
      continue;
    } else if (state_ == State::Sequence && (byte < 0x40 || byte > 0x7E)) {
      continue;
    } else {
      const bool repeat = state_ == State::Sequence && byte == 'b' &&
                          sequence_.find_first_of(" !\"#$%&'()*+,-./", 2) == std::string::npos;
      if (!repeat || afterAscii_) passed += sequence_;
      afterAscii_ = false;
      state_ = State::Ground;
    }
  }
  return passed;
}

VirtualScreen::VirtualScreen(int rows, int columns, Emulation emulation)
    : rows_(rows), columns_(columns), terminal_(vterm_new(rows, columns)) {
  if (emulation.repeats == Repeats::OnlyAscii) repeatFilter_.emplace();
  if (terminal_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(terminal_, emulation.utf8 ? 1 : 0);
  vterm_output_set_callback(terminal_, &VirtualScreenCallbacks::output, this);
  screen_ = vterm_obtain_screen(terminal_);
  // Without its own buffer libvterm would not report the switch at all.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  vterm_screen_reset(screen_, 1);
  altScreenEntered_ = false;
  scrolledLines_ = 0;
}

VirtualScreen::~VirtualScreen() { vterm_free(terminal_); }

void VirtualScreen::feed(std::string_view bytes) {
  std::string filtered;
  if (repeatFilter_) {
    filtered = repeatFilter_->pass(bytes);
    bytes = filtered;
  }
  if (!bytes.empty()) vterm_input_write(terminal_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VirtualScreen::resize(int rows, int columns) {
  vterm_set_size(terminal_, rows, columns);
  vterm_screen_flush_damage(screen_);
  rows_ = rows;
  columns_ = columns;
  scrolledLines_ = 0;
}

void VirtualScreen::onReply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }

ScreenCell VirtualScreen::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) + " is off the screen");
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  if (raw.chars[0] != 0) cell.glyph = raw.chars[0];
  cell.foreground = paletteIndex(raw.fg, true);
  cell.background = paletteIndex(raw.bg, false);
  cell.reverse = raw.attrs.reverse != 0;
  cell.bold = raw.attrs.bold != 0;
  return cell;
}

std::string VirtualScreen::rowText(int row) const { return text(row, 1, columns_); }

std::string VirtualScreen::text(int row, int column, int count) const {
  std::string text;
  for (int at = column; at < column + count; ++at) text += utf8Of(cell(row, at).glyph);
  return text;
}

int VirtualScreen::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

int VirtualScreen::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col + 1;
}

ColourPair VirtualScreen::penColours() const {
  const VTermState* state = vterm_obtain_state(terminal_);
  VTermValue foreground{};
  VTermValue background{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  return {paletteIndex(foreground.color, true), paletteIndex(background.color, false)};
}

ScreenSnapshot VirtualScreen::snapshot() const {
  ScreenSnapshot snapshot;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) snapshot.cells.push_back(cell(row, column));
  }
  snapshot.cursorRow = cursorRow();
  snapshot.cursorColumn = cursorColumn();
  snapshot.cursorVisible = cursorVisible_;
  return snapshot;
}

std::string VirtualScreen::dump() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) {
    const std::string number = std::to_string(row);
    text += std::string(3 - number.size(), ' ') + number + "|" + rowText(row) + "|\n";
  }
  text += "cursor " + std::to_string(cursorRow()) + "," + std::to_string(cursorColumn()) +
          (cursorVisible_ ? " visible" : " hidden") + "\n";
  return text;
}

}  // namespace quimbrel::testing
