#pragma once
// Code page 437 bytes as the printer received them, made readable: quoted
// UTF-8 for the annotation, where a control byte must never reach the
// terminal as a control, and XML text for the envelope picture.

#include <string>
#include <string_view>

namespace quimbrel::virtual_printer {

// In double quotes; the bytes below 32 and 127 as \xNN, the backslash and
// the double quote escaped; every other byte as the UTF-8 of its glyph.
std::string quotedText(std::string_view bytes);

// Every byte as its glyph (control bytes included, so the text is always
// allowed in XML), with the five XML special characters as entities.
std::string xmlText(std::string_view bytes);

// Hex pairs separated by blanks: "1B 28 73".
std::string hexBytes(std::string_view bytes);

}  // namespace quimbrel::virtual_printer
