#include "fuzz/address_reading_property.h"

#include <string_view>

#include "tools/addresses/batch.h"

namespace quimbrel::fuzzing {
namespace {

using addresses::AddressType;
using addresses::BatchOptions;
using addresses::BatchResult;
using addresses::FileFormat;

constexpr std::string_view fileName = "list";

BatchOptions optionsFrom(std::uint8_t choice) {
  BatchOptions options;
  options.format = static_cast<FileFormat>(choice % 3);
  options.read.type = static_cast<AddressType>((choice / 3) % 3);
  options.skipBad = (choice & 0x40) != 0;
  if ((choice & 0x80) != 0) options.read.lineFormats = {"{Name}", "{Street}, {City} {{x}}"};
  return options;
}

// Codes below 32 that the line editor takes as typed characters.
bool typedAsCharacter(unsigned char code) {
  return code >= 32 || code == 1 || code == 4 || (code >= 15 && code <= 17) || code == 19 || (code >= 22 && code <= 26);
}

// The number of envelopes in a keystroke stream, or a broken rule.
std::string envelopesViolation(std::string_view keys, std::size_t& envelopes) {
  envelopes = 0;
  while (!keys.empty()) {
    for (int line = 0; line < 5; ++line) {
      const std::size_t enter = keys.find('\r');
      if (enter == std::string_view::npos) return "an envelope line without Enter";
      if (enter > 255) return "a line over 255 characters";
      for (const char c : keys.substr(0, enter)) {
        if (!typedAsCharacter(static_cast<unsigned char>(c))) return "a byte in a line that the editor reads as a key";
      }
      keys.remove_prefix(enter + 1);
    }
    ++envelopes;
    if (keys.size() < 2 || keys[0] != 'Y') return "an envelope not confirmed with Y";
    const bool last = keys.size() == 2;
    if (keys[1] != (last ? 'N' : 'Y')) return "Y or N at Another Envelope out of place";
    keys.remove_prefix(2);
  }
  return envelopes == 0 ? "success without an envelope" : "";
}

std::string messagesViolation(const std::string& messages) {
  const std::string prefix = std::string(addresses::programName) + ": " + std::string(fileName) + ": ";
  if (!messages.empty() && messages.back() != '\n') return "a message without its line end";
  for (std::size_t start = 0; start < messages.size(); start = messages.find('\n', start) + 1) {
    if (messages.compare(start, prefix.size(), prefix) != 0) return "a message without the program and file names";
  }
  return "";
}

// The envelopes' headings of --dry-run: the lines that begin with the word
// (an address line is indented, and may hold the word itself).
std::size_t headingsIn(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size();) {
    if (text.substr(start).starts_with(word)) ++count;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return count;
}

}  // namespace

std::string addressReadingViolation(std::span<const std::uint8_t> input) {
  if (input.empty()) return "";
  BatchOptions options = optionsFrom(input[0]);
  const std::string text(input.begin() + 1, input.end());
  const BatchResult result = addresses::runBatch(fileName, text, options);
  if (std::string broken = messagesViolation(result.messages); !broken.empty()) return broken;
  if (result.status != 0) {
    if (!result.output.empty()) return "output written although the run failed";
    return result.messages.empty() ? "a failure without a message" : "";
  }
  std::size_t envelopes = 0;
  if (std::string broken = envelopesViolation(result.output, envelopes); !broken.empty()) return broken;
  options.dryRun = true;
  const BatchResult shown = addresses::runBatch(fileName, text, options);
  if (shown.status != 0 || shown.messages != result.messages) return "--dry-run judges the file otherwise";
  if (headingsIn(shown.output, "Envelope ") != envelopes) return "--dry-run shows another number of envelopes";
  return "";
}

}  // namespace quimbrel::fuzzing
