// The expansion of parameter strings set against the terminfo library's own,
// over every string with parameters of every entry installed (the
// terminals the tests draw on among them), and the cases of the language
// no installed entry may use.

#include "terminal/parameter_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installed_entries.h"

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::testing {
namespace {

// Strings that take string parameters (%s, %l), and those in the manner of
// termcap, which push no parameter (%p), are the library's to fill.
bool takesNumbersOnly(const std::string& text) {
  return text.find("%p") != std::string::npos && text.find("%s") == std::string::npos &&
         text.find("%l") == std::string::npos;
}

TEST(ParameterStrings, EveryInstalledStringExpandsAsTheTerminfoLibraryDoes) {
  const std::set<std::string> entries = installedEntries();
  ASSERT_TRUE(entries.count("xterm-256color") && entries.count("linux") && entries.count("tmux-256color"));
  const std::vector<std::pair<int, int>> parameters = {{0, 0},  {1, 0},   {0, 1},  {5, 9},     {9, 10},
                                                       {24, 79}, {99, 100}, {7, 15}, {255, 256}, {'x', 200}};
  int compared = 0;
  for (const std::string& entry : entries) {
    int status = 0;
    ASSERT_EQ(setupterm(entry.c_str(), -1, &status), 0) << entry;
    for (int index = 0; strnames[index] != nullptr; ++index) {
      const char* text = tigetstr(strnames[index]);
      if (text == nullptr || text == reinterpret_cast<const char*>(-1) || !takesNumbersOnly(text)) continue;
      for (const auto& [first, second] : parameters) {
        const std::string expected = tiparm(text, first, second, 0, 0, 0, 0, 0, 0, 0);
        const int both[] = {first, second};
        EXPECT_EQ(withParameters(text, both), expected)
            << entry << " " << strnames[index] << " (" << first << ", " << second << ")";
        ++compared;
      }
    }
    del_curterm(set_curterm(nullptr));
  }
  EXPECT_GT(compared, 1000);
}

TEST(ParameterStrings, TheWholeLanguage) {
  struct Case {
    const char* text;
    std::vector<int> parameters;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"%p1%d;%p2%d", {3, 4}, "3;4"},
      {"%i%p1%d;%p2%d", {3, 4}, "4;5"},
      {"%p1%03d|%p1%:-3d|%p1%x|%p1%X|%p1%o|%p1%#x", {26}, "026|26 |1a|1A|32|0x1a"},
      {"%p1%{10}%+%d %p1%{3}%-%d %p1%{3}%*%d %p1%{4}%/%d %p1%{4}%m%d", {10}, "20 7 30 2 2"},
      {"%p1%{0}%/%d %p1%{0}%m%d", {10}, "0 0"},
      {"%p1%{6}%&%d %p1%{6}%|%d %p1%{6}%^%d %p1%~%d %p1%!%d", {5}, "4 7 3 -6 0"},
      {"%p1%{5}%=%d%p1%{5}%<%d%p1%{5}%>%d%p1%{0}%A%d%p1%{0}%O%d", {5}, "10001"},
      {"%p1%?%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;", {12}, "94"},
      {"%?%p1%t%?%p2%tboth%eone%;%eneither%;", {1, 0}, "one"},
      {"%?%p1%t%?%p2%tboth%eone%;%eneither%;", {0, 1}, "neither"},
      {"%p1%Pa%p2%PZ%gZ%d%ga%d", {1, 2}, "21"},
      {"%'A'%c%p1%c%{0}%c", {66}, "AB\200"},
      {"%d%d", {}, "00"},
      {"100%%", {}, "100%"},
      {"%p1%l%d[%p1%5s]", {7}, "0[     ]"},
      {"%z%p1%d%", {3}, "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(withParameters(c.text, c.parameters), c.expected) << c.text;
}

}  // namespace
}  // namespace quimbrel::testing
