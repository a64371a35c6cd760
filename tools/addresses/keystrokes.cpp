#include "tools/addresses/keystrokes.h"

#include "console/cp437.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {

std::string keystrokesFor(const std::vector<Envelope>& envelopes) {
  constexpr char enter = '\r';
  std::string keys;
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    for (const std::string& line : envelopes[i].lines) keys += line + enter;
    keys += 'Y';
    keys += i + 1 < envelopes.size() ? 'Y' : 'N';
  }
  return keys;
}

std::string envelopesAsText(const std::vector<Envelope>& envelopes) {
  std::string text;
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    text += "Envelope " + std::to_string(i + 1) + " (record " + std::to_string(envelopes[i].record) + "):\n";
    for (std::size_t line = 0; line < envelopes[i].lines.size(); ++line) {
      std::u32string glyphs;
      for (const char code : envelopes[i].lines[line]) glyphs += unicodeOf(static_cast<std::uint8_t>(code));
      text += "  " + std::to_string(line + 1) + (glyphs.empty() ? "" : "  " + encodeUtf8(glyphs)) + "\n";
    }
  }
  return text;
}

}  // namespace quimbrel::addresses
