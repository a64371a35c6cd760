#pragma once
// One unfolded content line of a vCard, [group.]NAME[;PARAM=value...]:value,
// and its value with the escapes undone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

struct VcardProperty {
  std::string name{};                // in upper case, without its group
  std::vector<std::string> types{};  // TYPE's values and bare parameters (ADR;HOME), in upper case
  std::string pref{};                // PREF's value, or empty
  std::string_view value{};          // as written, escapes and all
};

// nullopt when the line is no property: a name of letters, digits and
// hyphens after at most one group, parameters, a colon outside quotes.
// Without `withParameters` the parameters are only checked, not kept.
std::optional<VcardProperty> parseProperty(std::string_view line, bool withParameters);

// A text value: \n and \N are line ends, \, \; and \\ the characters.
std::string textValue(std::string_view value);

// A structured value (N, ORG, ADR): its components, split at the
// semicolons that are not escaped, each one's list (split at commas) joined
// by `listSeparator`.
std::vector<std::string> structuredValue(std::string_view value, std::string_view listSeparator);

}  // namespace quimbrel::addresses
