#pragma once
// Code page 437 bytes as the printer received them, made readable: quoted
// UTF-8 for the annotation, where a control byte must never reach the
// terminal as a control, and the UTF-8 of each glyph for the fonts and the
// text of the PDF.

#include <string>
#include <string_view>

namespace quimbrel::pcl {

// In double quotes; the bytes below 32 and 127 as \xNN, the backslash and
// the double quote escaped; every other byte as the UTF-8 of its glyph.
std::string quotedText(std::string_view bytes);

// The UTF-8 of the glyph one byte stands for.
std::string glyphUtf8(unsigned char byte);

// Hex pairs separated by blanks: "1B 28 73".
std::string hexBytes(std::string_view bytes);

}  // namespace quimbrel::pcl
