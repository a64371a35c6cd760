#pragma once
// A terminal emulator in memory: the bytes a renderer or a Terminal sends
// go in, and the screen a user would see comes out cell by cell, with the
// cursor, its shape, the bells and every scroll.

#include <cstdint>
#include <string_view>

#include <vterm.h>

namespace quimbrel::testing {

struct ShownCell {
  char32_t character;  // 0 where nothing was ever written
  int foreground;      // palette index, -1 for the terminal's own colour
  int background;
  bool reverse;
  bool bold;
};

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns, bool utf8 = true) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vterm_);
    // Without a buffer for it the emulator ignores a switch to the
    // alternate screen, and so could not tell that one happened.
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &VirtualTerminal::onProperty;
    callbacks_.bell = &VirtualTerminal::onBell;
    callbacks_.sb_pushline = &VirtualTerminal::onScroll;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    bells = 0;
    scrolledLines = 0;
    alternateScreenUsed = false;
  }
  ~VirtualTerminal() { vterm_free(vterm_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
  // As a terminal window does; rows lost at the top are the resize's, not
  // a scroll of the output.
  void resize(int rows, int columns) {
    vterm_set_size(vterm_, rows, columns);
    scrolledLines = 0;
  }

  // Row and column from 1.
  ShownCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // An erased cell holds no character; on the screen it is a blank.
    const uint32_t glyph = cell.chars[0] != 0 ? cell.chars[0] : U' ';
    return {glyph, colourIndex(cell.fg, true), colourIndex(cell.bg, false), cell.attrs.reverse != 0,
            cell.attrs.bold != 0};
  }

  int cursorRow() const { return cursor().row + 1; }
  int cursorColumn() const { return cursor().col + 1; }

  bool cursorVisible = true;
  bool cursorBlinking = true;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells = 0;
  int scrolledLines = 0;
  bool alternateScreenUsed = false;

 private:
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  static int colourIndex(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
  }

  static int onProperty(VTermProp property, VTermValue* value, void* user) {
    auto& self = *static_cast<VirtualTerminal*>(user);
    switch (property) {
      case VTERM_PROP_CURSORVISIBLE: self.cursorVisible = value->boolean != 0; break;
      case VTERM_PROP_CURSORBLINK: self.cursorBlinking = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self.cursorShape = value->number; break;
      case VTERM_PROP_ALTSCREEN: self.alternateScreenUsed |= value->boolean != 0; break;
      default: break;
    }
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells;
    return 1;
  }
  static int onScroll(int, const VTermScreenCell*, void* user) {
    ++static_cast<VirtualTerminal*>(user)->scrolledLines;
    return 1;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace quimbrel::testing
