#include "fuzz/settings_load_property.h"

#include <cmath>
#include <cstring>
#include <variant>

#include "settings/field_reader.h"
#include "tests/support/memory_source.h"

namespace quimbrel::fuzzing {
namespace {

using LoadOutcome = std::variant<Settings, FatalError>;

// The load as the program runs it, minus the file: the fields, then the
// upper-casing of the font mode.
LoadOutcome loadFrom(const std::string& content, std::size_t readSize) {
  MemorySource source(content, readSize);
  FieldReader reader(source);
  try {
    Settings settings = readSettingsFields(reader);
    settings.fontMode = toUpperAscii(settings.fontMode);
    return settings;
  } catch (const FatalError& error) {
    return error;
  }
}

bool isFieldStep(Step step) {
  return step == Step::ReadFontMode || step == Step::ReadTopLines || step == Step::ReadLeftMargin;
}

// Which failure may come from which field: only the text takes memory,
// so only it may run out of string space; only the numbers have ranges
// and type marks.
std::string errorViolation(const FatalError& error) {
  if (!isFieldStep(error.step)) return "failure at a step other than the three fields";
  switch (error.code) {
    case code::inputPastEnd: return "";
    case code::outOfStringSpace:
      return error.step == Step::ReadFontMode ? "" : "a number field ran out of string space";
    case code::overflow:
    case code::typeMismatch: return error.step != Step::ReadFontMode ? "" : "a number error from the text field";
    default: return "error code " + std::to_string(error.code) + " from the fields";
  }
}

std::string valuesViolation(const Settings& settings) {
  if (!std::isfinite(settings.topLines) || !std::isfinite(settings.leftMargin)) {
    return "a number beyond single precision was stored instead of failing with Overflow";
  }
  if (settings.fontMode.size() > maxTextBytes) return "a text field longer than the limit";
  for (char c : settings.fontMode) {
    if (c >= 'a' && c <= 'z') return "a lower-case letter left in the font mode";
  }
  return "";
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameOutcome(const LoadOutcome& a, const LoadOutcome& b) {
  if (a.index() != b.index()) return false;
  if (const auto* error = std::get_if<FatalError>(&a)) {
    const auto& other = std::get<FatalError>(b);
    return error->code == other.code && error->step == other.step;
  }
  const auto& x = std::get<Settings>(a);
  const auto& y = std::get<Settings>(b);
  return x.fontMode == y.fontMode && sameBits(x.topLines, y.topLines) && sameBits(x.leftMargin, y.leftMargin);
}

}  // namespace

std::string settingsLoadViolation(std::span<const std::uint8_t> fileBytes) {
  const std::string content(fileBytes.begin(), fileBytes.end());
  const LoadOutcome whole = loadFrom(content, fieldReaderBufferBytes);
  const std::string broken = std::holds_alternative<FatalError>(whole) ? errorViolation(std::get<FatalError>(whole))
                                                                       : valuesViolation(std::get<Settings>(whole));
  if (!broken.empty()) return broken;
  // A file read a byte at a time (a slow device, a pipe) must read the same.
  if (!sameOutcome(whole, loadFrom(content, 1))) return "the outcome depends on how the reads are cut";
  return "";
}

}  // namespace quimbrel::fuzzing
