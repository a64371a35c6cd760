#include "terminal/locale_encoding.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include <langinfo.h>

namespace quimbrel {
namespace {

std::string_view ctypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Loads the locale's files: the character set of a name that does not say.
bool libraryLocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, previous.c_str());
  return codeset == "UTF-8";
}

}  // namespace

// language[_territory][.codeset][@modifier]; the codeset compared as the
// library normalises it (letters and digits only, letters lowered).
std::optional<bool> utf8ByName(std::string_view localeName) {
  if (localeName == "C" || localeName == "POSIX") return false;
  const std::size_t dot = localeName.find('.');
  if (localeName.find('/') != std::string_view::npos || dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = localeName.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string normalised;
  for (const char c : codeset) {
    if (isAsciiAlphanumeric(c)) normalised += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (normalised == "utf8") return true;
  return std::nullopt;
}

bool localeIsUtf8() {
  if (const std::optional<bool> named = utf8ByName(ctypeLocaleName())) return *named;
  return libraryLocaleIsUtf8();
}

}  // namespace quimbrel
