// UTF-8 into code page 437: the table's glyphs, the letters without their
// accents, "?" for the rest, and the characters that cannot be typed.

#include <gtest/gtest.h>

#include <vector>

#include "tools/addresses/code_page.h"

namespace quimbrel::addresses {
namespace {

struct Case {
  std::string utf8;
  std::string bytes;
  std::vector<std::string> replacements;  // of each substituted character, in order
};

TEST(CodePage437, GlyphsOfTheTableElseTheLetterWithoutItsAccentElseAQuestionMark) {
  const std::vector<Case> cases = {
      {"Ada Example 1-2 ~", "Ada Example 1-2 ~", {}},
      // clang-format off
      {"\xC3\x87" "a \xC3\xA9t\xC3\xA9 \xC3\x9F \xC2\xA3 \xC3\xBF", "\x80" "a \x82t\x82 \xE1 \x9C \x98", {}},
      // Box drawing, Greek and the no-break space have glyphs too.
      {"\xE2\x95\x94 \xCE\xB1 \xC2\xA0", "\xC9 \xE0 \xFF", {}},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xA2" "dz", {"L", "z"}},
      // clang-format on
      {"\xC8\x98tefan \xC4\x8C\xC3\xA1p", "Stefan C\xA0p", {"S", "C"}},
      {"\xC3\x98resund \xC3\xB0", "Oresund d", {"O", "d"}},
      // A combining accent after a letter is dropped; after anything else it
      // is a character without a glyph.
      {"Jose\xCC\x81", "Jose", {""}},
      {"-\xCC\x81", "-?", {"?"}},
      {"\xE2\x80\x99 \xE2\x82\xAC \xC3\x9E \xE6\x9D\xB1 \xF0\x9F\x98\x80", "? ? ? ? ?", {"?", "?", "?", "?", "?"}},
      {"\xC5\x81\xC5\x81", "LL", {"L"}},
  };
  for (const Case& c : cases) {
    const Cp437Text text = toCp437(c.utf8);
    EXPECT_FALSE(text.key || text.invalidUtf8) << c.utf8;
    EXPECT_EQ(text.bytes, c.bytes) << c.utf8;
    std::vector<std::string> replacements;
    for (const Substitution& s : text.substitutions) replacements.push_back(s.replacement);
    EXPECT_EQ(replacements, c.replacements) << c.utf8;
  }
}

TEST(CodePage437, CharactersThatWouldBeKeysAreRefused) {
  struct KeyCase {
    std::string utf8;
    char32_t key;
  };
  const std::vector<KeyCase> cases = {
      {"a\tb", 0x09},           {"a\rb", 0x0D},     {"a\x1b", 0x1B},
      {"\x7F", 0x7F},           {"\xC2\x85", 0x85}, {std::string(1, '\0'), 0},
      {"\xE2\x99\xAA", 0x266A},  // glyph 13: Enter
      {"\xE2\x99\xA5", 0x2665},  // glyph 3: Ctrl-C
      {"\xC2\xB6", 0x00B6},      // glyph 20: Ctrl-T
      {"\xE2\x86\x90", 0x2190},  // glyph 27: Esc
  };
  for (const KeyCase& c : cases) {
    const Cp437Text text = toCp437(c.utf8);
    ASSERT_TRUE(text.key) << codePointName(c.key);
    EXPECT_EQ(*text.key, c.key);
  }
  // The glyphs whose codes the line editor enters as characters are typed.
  EXPECT_EQ(toCp437("\xE2\x98\xBA \xE2\x99\xA6 \xE2\x98\xBC \xE2\x96\xBA \xE2\x97\x84 \xE2\x80\xBC \xE2\x96\xAC "
                    "\xE2\x86\x92 \xE2\x8C\x82")
                .bytes,
            "\x01 \x04 \x0F \x10 \x11 \x13 \x16 \x1A \x7F");
}

TEST(CodePage437, TextThatIsNotUtf8IsRefused) {
  for (const std::string bad : {"\xFC", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_TRUE(toCp437(bad).invalidUtf8) << bad;
  }
}

}  // namespace
}  // namespace quimbrel::addresses
