#include "tools/addresses/code_page.h"

#include <algorithm>
#include <cstdio>

#include "console/cp437.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {
namespace {

// The letters of U+00C0 to U+017F without their accents; '?' where the
// character is no accented letter (a ligature, a sign, thorn, eng).
constexpr std::string_view latinBases =
    // clang-format off
    "AAAAAA?CEEEEIIII" "DNOOOOO?OUUUUY??" "aaaaaa?ceeeeiiii" "dnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii??JjKk?LlLlLlL"
    "lLlNnNnNn???OoOo" "Oo??RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZz?";
// clang-format on
constexpr char32_t latinBasesFirst = 0x00C0;

// Letters with a caron or a comma below from U+01CD on: pinyin, Romanian.
struct Letter {
  char32_t character;
  char base;
};
constexpr Letter otherLetters[] = {
    {0x01CD, 'A'}, {0x01CE, 'a'}, {0x01CF, 'I'}, {0x01D0, 'i'}, {0x01D1, 'O'}, {0x01D2, 'o'}, {0x01D3, 'U'},
    {0x01D4, 'u'}, {0x01D5, 'U'}, {0x01D6, 'u'}, {0x01D7, 'U'}, {0x01D8, 'u'}, {0x01D9, 'U'}, {0x01DA, 'u'},
    {0x01DB, 'U'}, {0x01DC, 'u'}, {0x0218, 'S'}, {0x0219, 's'}, {0x021A, 'T'}, {0x021B, 't'},
};

// The codes below 32 that the line editor enters as characters; the others
// edit, move, break or accept the line.
bool typedAsCharacter(std::uint8_t code) {
  return code == 1 || code == 4 || (code >= 15 && code <= 17) || code == 19 || (code >= 22 && code <= 26);
}

bool isCombiningAccent(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

bool isLetter(unsigned char code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= 128 && code <= 165);
}

std::string replacementOf(char32_t c, const std::string& before) {
  if (isCombiningAccent(c) && !before.empty() && isLetter(static_cast<unsigned char>(before.back()))) return "";
  if (c >= latinBasesFirst && c < latinBasesFirst + latinBases.size()) {
    return std::string(1, latinBases[c - latinBasesFirst]);
  }
  for (const Letter& letter : otherLetters) {
    if (letter.character == c) return std::string(1, letter.base);
  }
  return "?";
}

}  // namespace

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string codePointName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

Cp437Text toCp437(std::string_view utf8) {
  Cp437Text result;
  // Printable ASCII is the same in code page 437: most addresses are only that.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    result.bytes = utf8;
    return result;
  }
  const std::optional<std::u32string> characters = decodeUtf8(utf8);
  if (!characters) {
    result.invalidUtf8 = true;
    return result;
  }
  for (const char32_t c : *characters) {
    const std::optional<std::uint8_t> code = isControl(c) ? std::nullopt : cp437Of(c);
    if (isControl(c) || (code && *code < 32 && !typedAsCharacter(*code))) {
      result.key = c;
      return result;
    }
    if (code) {
      result.bytes += static_cast<char>(*code);
      continue;
    }
    const std::string replacement = replacementOf(c, result.bytes);
    result.bytes += replacement;
    const bool known = std::any_of(result.substitutions.begin(), result.substitutions.end(),
                                   [c](const Substitution& s) { return s.character == c; });
    if (!known) result.substitutions.push_back({c, replacement});
  }
  return result;
}

}  // namespace quimbrel::addresses
