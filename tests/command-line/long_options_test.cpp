// The tools' command lines, as GNU long options are read.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/command-line/long_options.h"

namespace quimbrel::command_line {
namespace {

constexpr OptionRule rules[] = {{"save", true}, {"line", true}, {"dry-run", false}};

// The parse written out: each option as name=value (or the name alone when
// it takes none), then "|" and the operands; or the error.
std::string shown(const std::vector<std::string_view>& args, Operands operands) {
  const ParsedCommandLine parsed = parseLongOptions(args, rules, operands);
  if (!parsed.error.empty()) return "error: " + parsed.error;
  std::string text;
  for (const GivenOption& option : parsed.options) {
    text += std::string(option.name);
    if (option.name != "dry-run") text += "=" + std::string(option.value);
    text += " ";
  }
  text += "|";
  for (std::string_view operand : parsed.operands) text += " " + std::string(operand);
  return text;
}

struct Case {
  std::vector<std::string_view> args;
  std::string anywhere;      // operands among the options
  std::string afterOptions;  // the first operand ends the options
};

TEST(LongOptions, ReadValuesEitherWayAndOperandsWhereTheToolTakesThem) {
  const std::vector<Case> cases = {
      {{"--save", "out", "file"}, "save=out | file", "save=out | file"},
      {{"--save=out", "file"}, "save=out | file", "save=out | file"},
      // The value after "=" is taken whole: an empty one, one with "=" or a dash.
      {{"--save=", "--line=a=b", "--line", "--dry-run"},
       "save= line=a=b line=--dry-run |",
       "save= line=a=b line=--dry-run |"},
      {{"--line", "-", "-"}, "line=- | -", "line=- | -"},
      {{"file", "--dry-run"}, "dry-run | file", "| file --dry-run"},
      {{"--dry-run", "--", "--save", "x"}, "dry-run | --save x", "dry-run | --save x"},
      {{"--line", "1", "--line=2"}, "line=1 line=2 |", "line=1 line=2 |"},
      {{}, "|", "|"},
      {{"--colour", "file"}, "error: unknown option --colour", "error: unknown option --colour"},
      {{"--colour=red"}, "error: unknown option --colour", "error: unknown option --colour"},
      // No abbreviations and no short options: a later option cannot change
      // what an abbreviation meant.
      {{"--sav", "x"}, "error: unknown option --sav", "error: unknown option --sav"},
      {{"-s", "x"}, "error: unknown option -s", "error: unknown option -s"},
      {{"--dry-run=yes"}, "error: --dry-run takes no value", "error: --dry-run takes no value"},
      {{"file", "--save"}, "error: missing value for --save", "| file --save"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view arg : c.args) line += std::string(arg) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(shown(c.args, Operands::Anywhere), c.anywhere);
    EXPECT_EQ(shown(c.args, Operands::AfterOptions), c.afterOptions);
  }
}

}  // namespace
}  // namespace quimbrel::command_line
