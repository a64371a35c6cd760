#pragma once
// The command lines of the tools: GNU long options, "--name value" or
// "--name=value", "--" ending the options, "-" an operand. The program
// itself takes none.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::command_line {

struct OptionRule {
  std::string_view name;  // without its dashes: "save"
  bool takesValue;
};

// Where operands may stand: among the options, or only after them (the
// first operand begins a command line of its own, whose options are not
// the tool's).
enum class Operands { Anywhere, AfterOptions };

struct GivenOption {
  std::string_view name;  // as in its rule
  std::string_view value;
};

struct ParsedCommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string_view> operands;
  std::string error;  // empty when the line is good: "unknown option --colour"

  bool has(std::string_view name) const;
};

ParsedCommandLine parseLongOptions(std::span<const std::string_view> args, std::span<const OptionRule> rules,
                                   Operands operands);

// --help (the usage) or --version ("quimbrel-printer (quimbrel) 1.0")
// answered on standard output, as they are wherever they stand among the
// options of a good line: the exit status, or nullopt when neither was
// given.
std::optional<int> answerHelpOrVersion(const ParsedCommandLine& parsed, std::string_view program,
                                       std::string_view usage);

}  // namespace quimbrel::command_line
