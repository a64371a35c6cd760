#pragma once
// How each code page 437 glyph goes to a terminal: its UTF-8 character, a
// letter of the terminal's line-drawing set, or an ASCII stand-in.

#include <cstdint>
#include <string>

#include "terminal/terminal_capabilities.h"

namespace quimbrel {

struct GlyphEncoding {
  std::string bytes;
  bool lineDrawing = false;   // sent in the line-drawing set
  bool swapsColours = false;  // a full block drawn as a blank in swapped colours
};

GlyphEncoding encodeGlyph(std::uint8_t code, const TerminalCapabilities& terminal);

}  // namespace quimbrel
