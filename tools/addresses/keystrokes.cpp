#include "tools/addresses/keystrokes.h"

#include "console/cp437.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {

void appendKeystrokes(const Envelope& envelope, std::string& keys) {
  constexpr char enter = '\r';
  for (const std::string& line : envelope.lines) keys.append(line).push_back(enter);
  keys += 'Y';
}

std::string envelopeAsText(const Envelope& envelope, std::size_t index) {
  std::string text = "Envelope " + std::to_string(index) + " (record " + std::to_string(envelope.record) + "):\n";
  for (std::size_t line = 0; line < envelope.lines.size(); ++line) {
    std::u32string glyphs;
    for (const char code : envelope.lines[line]) glyphs += unicodeOf(static_cast<std::uint8_t>(code));
    text += "  " + std::to_string(line + 1) + (glyphs.empty() ? "" : "  " + encodeUtf8(glyphs)) + "\n";
  }
  return text;
}

}  // namespace quimbrel::addresses
