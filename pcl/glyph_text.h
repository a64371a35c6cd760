#pragma once
// The bytes the printer received, made readable: quoted UTF-8 of the
// characters they print as, for the annotation, where a control byte must
// never reach the terminal as a control; and the UTF-8 of one character,
// for the fonts and the text of the PDF.

#include <span>
#include <string>
#include <string_view>

namespace quimbrel::pcl {

// In double quotes; the bytes below 32 and 127, and those the symbol set
// prints nothing for (character 0), as \xNN; the backslash and the double
// quote escaped; every other byte as the UTF-8 of the character it prints
// as, `characters[i]` for `bytes[i]`.
std::string quotedText(std::string_view bytes, std::span<const char32_t> characters);

// The UTF-8 of one character.
std::string utf8Of(char32_t character);

// Hex pairs separated by blanks: "1B 28 73".
std::string hexBytes(std::string_view bytes);

}  // namespace quimbrel::pcl
