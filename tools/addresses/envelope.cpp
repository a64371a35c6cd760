#include "tools/addresses/envelope.h"

#include "tools/addresses/code_page.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {
namespace {

std::string shown(char32_t character) { return "\"" + encodeUtf8(std::u32string(1, character)) + "\""; }

std::string keyProblem(std::size_t line, char32_t character) {
  const std::string where = "address line " + std::to_string(line) + " holds ";
  if (isControl(character)) {
    return where + "a control character (" + codePointName(character) + "), which the program would read as a key";
  }
  return where + shown(character) + " (" + codePointName(character) +
         "), whose code page 437 code the program would read as a key";
}

std::string substitutionWarning(std::size_t line, const Substitution& substitution) {
  const std::string printed =
      substitution.replacement.empty() ? "left out" : "printed as \"" + substitution.replacement + "\"";
  return "address line " + std::to_string(line) + ": " + shown(substitution.character) + " (" +
         codePointName(substitution.character) + ") has no glyph in code page 437, " + printed;
}

}  // namespace

EnvelopeCheck checkEnvelope(const SourceRecord& record) {
  EnvelopeCheck check;
  if (!record.problem.empty()) {
    check.problem = record.problem;
    return check;
  }
  if (record.lines.size() > envelopeLines) {
    check.problem = std::to_string(record.lines.size()) + " lines, and an envelope takes 5";
    return check;
  }
  Envelope envelope{.record = record.number};
  for (std::size_t i = 0; i < record.lines.size(); ++i) {
    const Cp437Text text = toCp437(record.lines[i]);
    if (text.invalidUtf8) check.problem = "address line " + std::to_string(i + 1) + " is not valid UTF-8";
    if (text.key) check.problem = keyProblem(i + 1, *text.key);
    if (!check.problem.empty()) return check;
    if (text.bytes.size() > longestLine) {
      check.problem = "address line " + std::to_string(i + 1) + " has " + std::to_string(text.bytes.size()) +
                      " characters, and a line takes 255";
      return check;
    }
    for (const Substitution& substitution : text.substitutions) {
      check.warnings.push_back(substitutionWarning(i + 1, substitution));
    }
    envelope.lines[i] = text.bytes;
  }
  check.envelope = envelope;
  return check;
}

}  // namespace quimbrel::addresses
