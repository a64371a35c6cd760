#include "pcl/glyph_text.h"

#include <cstdint>
#include <cstdio>

namespace quimbrel::pcl {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of the symbol sets lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendHex(std::string& out, std::uint8_t byte) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", byte);
  out += digits;
}

bool isControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string quotedText(std::string_view bytes, std::span<const char32_t> characters) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const auto byte = static_cast<std::uint8_t>(c);
    if (isControl(byte) || characters[i] == 0) {
      out += "\\x";
      appendHex(out, byte);
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else {
      appendUtf8(out, characters[i]);
    }
  }
  return out + "\"";
}

std::string utf8Of(char32_t character) {
  std::string out;
  appendUtf8(out, character);
  return out;
}

std::string hexBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    appendHex(out, static_cast<std::uint8_t>(c));
  }
  return out;
}

}  // namespace quimbrel::pcl
