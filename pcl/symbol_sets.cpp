#include "pcl/symbol_sets.h"

#include "console/cp437.h"
#include "pcl/joined_names.h"

namespace quimbrel::pcl {
namespace {

constexpr std::uint8_t roman8UpperStart = 0xA0;

// Roman-8 from A0 to FF; 0 where the set has no character. Below A0 it is
// ASCII, and 7F to 9F are control codes that print nothing.
constexpr std::array<char32_t, 0x100 - roman8UpperStart> roman8Upper = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,  // A0
    0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,  // A8
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,  // B0
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,  // B8
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,  // C0
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,  // C8
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,  // D0
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,  // D8
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,  // E0
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,  // E8
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,  // F0
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0,       // F8
};

}  // namespace

std::optional<SymbolSet> symbolSetNamed(std::string_view name) {
  for (const SymbolSetName& entry : symbolSetNames) {
    if (entry.name == name) return entry.set;
  }
  return std::nullopt;
}

std::string_view symbolSetTitle(SymbolSet set) {
  for (const SymbolSetName& entry : symbolSetNames) {
    if (entry.set == set) return entry.title;
  }
  return {};
}

std::string symbolSetOptionNames() { return joinedNames(symbolSetNames); }

std::optional<char32_t> characterOf(SymbolSet set, std::uint8_t byte) {
  if (set == SymbolSet::Pc8) return unicodeOf(byte);
  if (byte < 0x7F) return byte;
  if (byte < roman8UpperStart) return std::nullopt;
  const char32_t character = roman8Upper[byte - roman8UpperStart];
  if (character == 0) return std::nullopt;
  return character;
}

}  // namespace quimbrel::pcl
