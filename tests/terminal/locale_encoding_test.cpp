// The locale's encoding: read from the name where the name says it, and
// the same answer as the C library's wherever the library accepts the
// environment.

#include "terminal/locale_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <langinfo.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_variable.h"

namespace quimbrel::testing {
namespace {

TEST(LocaleEncoding, NamesThatSayTheirEncoding) {
  struct Case {
    const char* name;
    std::optional<bool> utf8;
  };
  const std::vector<Case> cases = {
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"en_GB.Utf-8@euro", true},
      {"de_DE.UTF8", true},
      // Only the library's files tell these.
      {"en_US", std::nullopt},
      {"en_US.ISO-8859-1", std::nullopt},
      {"C.UTF-16", std::nullopt},
      {"C.UTF-8x", std::nullopt},
      {"utf8", std::nullopt},
      {"english", std::nullopt},
      {"/usr/lib/locale/C.utf8", std::nullopt},
      {"C.", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ByName(c.name), c.utf8) << c.name;
}

// The library's answer for the environment as it stands, nullopt where it
// refuses the environment's name; the process's own locale is put back.
std::optional<bool> libraryAnswer() {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::optional<bool> utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) utf8 = std::string(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

TEST(LocaleEncoding, TheVariablesTakeTurnsAsTheLibraryTakesThem) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
  };
  const std::vector<Case> cases = {
      {"C.UTF-8", "C", "C"},         {"C", "C.UTF-8", "C.UTF-8"},
      {"", "C.UTF-8", "C"},          {nullptr, "", "C.UTF-8"},
      {nullptr, "POSIX", "C.UTF-8"}, {nullptr, nullptr, nullptr},
      {nullptr, nullptr, "C.utf8"},  {"", "", ""},
  };
  int compared = 0;
  for (const Case& c : cases) {
    const ScopedVariable all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype), lang("LANG", c.lang);
    const std::optional<bool> library = libraryAnswer();
    if (!library) continue;
    EXPECT_EQ(localeIsUtf8(), *library) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                        << (c.lang ? c.lang : "-");
    ++compared;
  }
  EXPECT_GE(compared, 3);  // the cases in C and POSIX at least
}

TEST(LocaleEncoding, ANameThatDoesNotSayAsksTheLibrary) {
  const ScopedVariable all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr);
  for (const char* name : {"quimbrel-no-such-locale", "en_US"}) {
    const ScopedVariable lang("LANG", name);
    const std::optional<bool> library = libraryAnswer();
    EXPECT_EQ(localeIsUtf8(), library.value_or(false)) << name;
  }
}

}  // namespace
}  // namespace quimbrel::testing
