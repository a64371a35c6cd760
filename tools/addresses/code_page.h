#pragma once
// Address text from UTF-8 into code page 437, the program's character set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

// A character without a glyph and what was printed in its place: the
// letter without its accent, nothing for a combining accent after a
// letter, else "?".
struct Substitution {
  char32_t character;
  std::string replacement;
};

struct Cp437Text {
  std::string bytes;
  std::vector<Substitution> substitutions;  // each character once
  // The first character that could not be typed: a control character, or
  // a glyph whose code the program reads as a key (U+266A is 13, Enter).
  // The text is not usable.
  std::optional<char32_t> key;
  bool invalidUtf8 = false;  // the text is not usable
};

Cp437Text toCp437(std::string_view utf8);

bool isControl(char32_t character);

// "U+0141".
std::string codePointName(char32_t character);

}  // namespace quimbrel::addresses
