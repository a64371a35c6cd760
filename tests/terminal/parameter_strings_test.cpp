// The expansion of parameter strings set against the terminfo library's own,
// over every string with parameters of every entry installed (the
// terminals the tests draw on among them), and the cases of the language
// no installed entry may use.

#include "terminal/parameter_strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "installed_entries.h"

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::testing {
namespace {

// Strings that take string parameters (%s, %l, with flags and a width
// as in %:-16s) are the library's to fill; those in the manner of termcap,
// which push no parameter (%p), are among the cases of the language below
// (the library takes their parameters in another order after a %i). A
// string that reads a static variable (%gA to %gZ) reads what an earlier
// string left there in the library, and nothing in the program.
bool comparable(const std::string& text) {
  static const std::regex stringConversion("%[-:#. 0-9]*[sl]");
  static const std::regex staticVariable("%g[A-Z]");
  return text.find("%p") != std::string::npos && !std::regex_search(text, stringConversion) &&
         !std::regex_search(text, staticVariable);
}

// The library's result is a C string: a %c of a value whose low byte is 0
// ends it where the program sends 0200, as for a 0.
void expectAsTheLibrary(const std::string& text, std::span<const int> parameters, const std::string& expected,
                        const std::string& where) {
  const std::optional<std::string> ours = withParameters(text, parameters);
  ASSERT_TRUE(ours) << where;
  if (text.find("%c") != std::string::npos && ours->size() > expected.size() && (*ours)[expected.size()] == '\200') {
    EXPECT_EQ(ours->substr(0, expected.size()), expected) << where;
  } else {
    EXPECT_EQ(*ours, expected) << where;
  }
}

TEST(ParameterStrings, EveryInstalledStringExpandsAsTheTerminfoLibraryDoes) {
  const std::set<std::string> entries = installedEntries();
  ASSERT_TRUE(entries.count("xterm-256color") && entries.count("linux") && entries.count("tmux-256color"));
  const std::vector<std::pair<int, int>> parameters = {{0, 0},   {1, 0},    {0, 1},  {5, 9},     {9, 10},
                                                       {24, 79}, {99, 100}, {7, 15}, {255, 256}, {'x', 200}};
  int compared = 0;
  for (const std::string& entry : entries) {
    int status = 0;
    ASSERT_EQ(setupterm(entry.c_str(), -1, &status), 0) << entry;
    for (int index = 0; strnames[index] != nullptr; ++index) {
      const char* text = tigetstr(strnames[index]);
      if (text == nullptr || text == reinterpret_cast<const char*>(-1) || !comparable(text)) continue;
      for (const auto& [first, second] : parameters) {
        const int both[] = {first, second};
        expectAsTheLibrary(
            text, both, tiparm(text, first, second, 0, 0, 0, 0, 0, 0, 0),
            entry + " " + strnames[index] + " (" + std::to_string(first) + ", " + std::to_string(second) + ")");
        ++compared;
      }
    }
    del_curterm(set_curterm(nullptr));
  }
  EXPECT_GT(compared, 1000);
}

// The bound the renderer skips a move by: never above what a string of an
// installed entry expands to, and exact for the usual cursor address.
TEST(ParameterStrings, TheFewestBytesOfAnExpansionAreABound) {
  const std::vector<std::pair<int, int>> parameters = {{0, 0}, {1, 0}, {9, 9}, {24, 79}, {-5, 99}, {999, 999}};
  int bounded = 0;
  for (const std::string& entry : installedEntries()) {
    int status = 0;
    ASSERT_EQ(setupterm(entry.c_str(), -1, &status), 0) << entry;
    for (int index = 0; strnames[index] != nullptr; ++index) {
      const char* text = tigetstr(strnames[index]);
      if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
      const std::size_t fewest = fewestExpandedBytes(text);
      for (const auto& [first, second] : parameters) {
        const int both[] = {first, second};
        const std::optional<std::string> expansion = withParameters(text, both);
        if (!expansion || fewest == 0) continue;
        EXPECT_LE(fewest, expansion->size()) << entry << " " << strnames[index];
        ++bounded;
      }
    }
    del_curterm(set_curterm(nullptr));
  }
  EXPECT_GT(bounded, 1000);
  struct Case {
    const char* text;
    std::size_t fewest;
  };
  for (const Case& c : std::vector<Case>{{"\x1b[%i%p1%d;%p2%dH", 6},
                                         {"\x1b[%p1%dG", 4},
                                         {"%i%d;%dH", 4},
                                         {"\x1b[H", 3},
                                         {"\x1b[%?%p1%t1%;m", 0},
                                         {"\x1b[%p1%c", 0},
                                         {"\x1b[%p1%3d", 0},
                                         {"\x1b[%p1%dH$<5>", 0},
                                         {"\x1b[%p", 0},
                                         {"100%%", 0}}) {
    EXPECT_EQ(fewestExpandedBytes(c.text), c.fewest) << c.text;
  }
}

// Widths and precisions as a hostile description may give them: the
// library prints those up to 10,000 and drops the flags of larger ones.
TEST(ParameterStrings, WidthsAreBoundedAsTheTerminfoLibraryBoundsThem) {
  for (const char* text :
       {"%p1%10000d", "%p1%10001d", "%p1%.10000d", "%p1%.10001d", "%p1%999999999d", "%p1%99999999999999999999d",
        "%p1%5.3.2d", "%p1%:-10001d", "%p1%010001x", "%p1%#10001o", "%p1%:-9999.9999d", "%p1%00000000000000000000005d",
        "%p1%##### #:-#5X", "[%p1%7.3d|%p1%:-7d|%p1% 5d|%p1%.0d]"}) {
    for (const int value : {0, 26, -26}) {
      const int parameter[] = {value};
      expectAsTheLibrary(text, parameter, tiparm(text, value), std::string(text) + " " + std::to_string(value));
    }
  }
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
      {"%z%p1%d%", {3}, "3"},
      {"%p1%c%p2%c", {256, 0x141}, "\200A"},
      // Arithmetic wraps; dividing by 0, or the least number by -1, gives 0.
      {"%{2147483647}%~%{0}%{1}%-%/%d", {}, "0"},
      {"%{2147483647}%~%{0}%{1}%-%m%d", {}, "0"},
      {"%{2147483647}%{1}%+%d %{2147483647}%~%{1}%-%d %{65536}%{65536}%*%d", {}, "-2147483648 2147483647 0"},
      {"%{99999999999}%d %p1%~%{1}%-%d", {INT_MIN}, "1215752191 2147483646"},
      // %i counts once.
      {"%i%i%p1%d;%p2%d", {24, 79}, "25;80"},
      // In the manner of termcap: the parameters taken in order, %i before them.
      {"%d;%d", {5, 3}, "5;3"},
      {"%i%d;%d", {5, 3}, "6;4"},
      {"%{7}%d %d %d", {5, 3}, "7 5 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(withParameters(c.text, c.parameters), c.expected) << c.text;
}

// The program gives numbers only: a string parameter makes the string
// unusable, whatever its width.
TEST(ParameterStrings, AStringParameterIsRefused) {
  const int parameters[] = {7};
  for (const char* text : {"%p1%s", "%p1%l%d", "[%p1%444444444s]", "%p1%:-16s", "%?%p1%t%p1%s%;"}) {
    EXPECT_FALSE(withParameters(text, parameters)) << text;
  }
}

// However long a description's string, its expansion stops at a length no
// terminal's string comes near.
TEST(ParameterStrings, AnExpansionBeyondAnyTerminalsIsRefused) {
  const int parameters[] = {5, 9};
  std::string widest;
  while (widest.size() < 32768 - 12) widest += "%p1%10000d";
  EXPECT_FALSE(withParameters(widest, parameters));
  EXPECT_FALSE(withParameters(std::string(longestExpansion + 1, 'x'), parameters));
  const std::optional<std::string> longest = withParameters(std::string(longestExpansion, 'x'), parameters);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), longestExpansion);
}

}  // namespace
}  // namespace quimbrel::testing
