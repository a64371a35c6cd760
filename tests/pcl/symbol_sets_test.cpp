// The two symbol sets: PC-8 is code page 437; Roman-8 is set against the C
// library's own table of it, byte for byte, where that table has the byte.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>

#include "console/cp437.h"
#include "pcl/symbol_sets.h"

namespace quimbrel::testing {
namespace {

using pcl::SymbolSet;

// The character iconv reads `byte` as in `charset`; nullopt where it has none.
std::optional<char32_t> iconvCharacter(iconv_t converter, std::uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[2] = {};
  char* inAt = in;
  char* outAt = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
    return std::nullopt;
  }
  return out[0];
}

TEST(SymbolSets, Roman8IsTheCLibrarysRoman8AboveA0AndAsciiBelow7F) {
  const iconv_t converter = iconv_open("UTF-32LE", "HP-ROMAN8");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no Roman-8 table";
  int compared = 0;
  for (int byte = 0x20; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const std::optional<char32_t> ours = pcl::characterOf(SymbolSet::Roman8, static_cast<std::uint8_t>(byte));
    if (byte >= 0x7F && byte < 0xA0) {
      EXPECT_EQ(ours, std::nullopt);  // control codes in an 8-bit set of this kind
      continue;
    }
    const std::optional<char32_t> library = iconvCharacter(converter, static_cast<std::uint8_t>(byte));
    if (!library) {
      EXPECT_EQ(ours, std::nullopt);
      continue;
    }
    EXPECT_EQ(ours, library);
    ++compared;
  }
  iconv_close(converter);
  EXPECT_GE(compared, 0x7F - 0x20 + 0x5F);
}

TEST(SymbolSets, Pc8PrintsTheCodePage437GlyphOfEveryTextByte) {
  for (int byte = 0x20; byte < 0x100; ++byte) {
    EXPECT_EQ(pcl::characterOf(SymbolSet::Pc8, static_cast<std::uint8_t>(byte)),
              unicodeOf(static_cast<std::uint8_t>(byte)));
  }
  EXPECT_EQ(pcl::symbolSetNamed("roman8"), SymbolSet::Roman8);
  EXPECT_EQ(pcl::symbolSetNamed("pc8"), SymbolSet::Pc8);
  EXPECT_EQ(pcl::symbolSetNamed("PC-8"), std::nullopt);
}

}  // namespace
}  // namespace quimbrel::testing
