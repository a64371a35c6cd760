#pragma once
// Whether the user's locale writes characters in UTF-8, as the C library's
// setlocale(LC_CTYPE, "") finds it, with the program's own locale left as
// it is ("C").

#include <optional>
#include <string_view>

namespace quimbrel {

// What the name says by itself: C and POSIX are ASCII, a codeset spelt as
// UTF-8 in any of its forms (utf8, UTF-8, Utf-8) is UTF-8; nullopt for
// every other name (an alias, another codeset, a path), which only the
// library's files can tell.
std::optional<bool> utf8ByName(std::string_view localeName);

// LC_ALL, else LC_CTYPE, else LANG (the first set and not empty), else
// "C"; the name itself where it says, otherwise the library asked.
bool localeIsUtf8();

}  // namespace quimbrel
