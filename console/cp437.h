#pragma once
// Code page 437 glyphs as Unicode characters, both ways.

#include <cstdint>
#include <optional>

namespace quimbrel {

// The Unicode character that looks like the glyph of `code`; control codes
// have glyphs too (1 is a smiley, 127 a house); 0 shows as a blank.
char32_t unicodeOf(std::uint8_t code);

// The code page 437 character whose glyph is `character`, if there is one.
// The blank of code 0 is never the answer: a typed space is 32.
std::optional<std::uint8_t> cp437Of(char32_t character);

}  // namespace quimbrel
