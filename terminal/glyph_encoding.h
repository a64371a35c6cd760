#pragma once
// How each code page 437 glyph goes to a terminal: its UTF-8 character, a
// letter of the terminal's line-drawing set, or an ASCII stand-in.

#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/terminal_capabilities.h"

namespace quimbrel {

// Three bytes at the most (a UTF-8 character of the code page, or one
// byte), kept in place: the renderer holds one for every code.
struct GlyphEncoding {
  std::array<char, 3> text{};
  std::uint8_t length = 0;
  bool lineDrawing = false;   // sent in the line-drawing set
  bool swapsColours = false;  // a full block drawn as a blank in swapped colours
  std::string_view bytes() const { return {text.data(), length}; }
};

GlyphEncoding encodeGlyph(std::uint8_t code, const TerminalCapabilities& terminal);

}  // namespace quimbrel
