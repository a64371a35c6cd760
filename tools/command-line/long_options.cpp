#include "tools/command-line/long_options.h"

#include <algorithm>
#include <cstdio>

namespace quimbrel::command_line {

bool ParsedCommandLine::has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](const GivenOption& option) { return option.name == name; });
}

namespace {

bool isOption(std::string_view arg) { return arg.starts_with("-") && arg != "-"; }

const OptionRule* ruleNamed(std::span<const OptionRule> rules, std::string_view name) {
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
  return rule == rules.end() ? nullptr : &*rule;
}

}  // namespace

ParsedCommandLine parseLongOptions(std::span<const std::string_view> args, std::span<const OptionRule> rules,
                                   Operands operands) {
  ParsedCommandLine parsed;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (!isOption(arg)) {
      if (operands == Operands::AfterOptions) break;
      parsed.operands.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view written = arg.substr(0, equals);
    const OptionRule* rule = written.starts_with("--") ? ruleNamed(rules, written.substr(2)) : nullptr;
    if (rule == nullptr) {
      parsed.error = "unknown option " + std::string(written);
      return parsed;
    }
    GivenOption given{rule->name, {}};
    if (equals != std::string_view::npos) {
      if (!rule->takesValue) {
        parsed.error = std::string(written) + " takes no value";
        return parsed;
      }
      given.value = arg.substr(equals + 1);
    } else if (rule->takesValue) {
      if (i + 1 == args.size()) {
        parsed.error = "missing value for " + std::string(written);
        return parsed;
      }
      given.value = args[++i];
    }
    parsed.options.push_back(given);
  }
  parsed.operands.insert(parsed.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

std::optional<int> answerHelpOrVersion(const ParsedCommandLine& parsed, std::string_view program,
                                       std::string_view usage) {
  if (!parsed.error.empty() || (!parsed.has("help") && !parsed.has("version"))) return std::nullopt;
  const std::string text =
      parsed.has("help") ? std::string(usage) : std::string(program) + " (quimbrel) " QUIMBREL_VERSION "\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace quimbrel::command_line
