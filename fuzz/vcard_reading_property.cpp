#include "fuzz/vcard_reading_property.h"

#include <string_view>

#include "tools/addresses/batch.h"

namespace quimbrel::fuzzing {
namespace {

using addresses::AddressType;
using addresses::BatchOptions;
using addresses::BatchResult;
using addresses::FileFormat;

constexpr std::string_view fileName = "cards";

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool continuesACharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text with "\r\n " put in at the first place from `seed` on that lies
// between two characters of one line (a character's UTF-8 bytes stay
// together, as RFC 6350 asks); the text itself when there is none.
std::string folded(const std::string& text, std::size_t seed) {
  for (std::size_t at = text.empty() ? 0 : seed % text.size(); at > 0 && at < text.size(); ++at) {
    if (!isLineEnd(text[at - 1]) && !isLineEnd(text[at]) && !continuesACharacter(text[at])) {
      return text.substr(0, at) + "\r\n " + text.substr(at);
    }
  }
  return text;
}

}  // namespace

std::string vcardReadingViolation(std::span<const std::uint8_t> input) {
  if (input.size() < 3) return "";
  BatchOptions options{.format = FileFormat::Vcard};
  options.read.type = static_cast<AddressType>(input[0] % 3);
  options.skipBad = (input[0] & 0x10) != 0;
  options.read.home = (input[0] & 0x20) != 0 ? "US" : "";
  const std::size_t seed = input[1] * 256u + input[2];
  const std::string text(input.begin() + 3, input.end());

  const BatchResult whole = addresses::runBatch(fileName, text, options);
  const BatchResult bytewise = addresses::runBatch(fileName, text, options, 1);
  if (bytewise.status != whole.status || bytewise.output != whole.output || bytewise.messages != whole.messages) {
    return "read a byte at a time, the file reads otherwise";
  }
  if (whole.status != 0 && !whole.output.empty()) return "output written although the run failed";
  // The line numbers in the messages move with the fold; what is printed
  // may not.
  const BatchResult refolded = addresses::runBatch(fileName, folded(text, seed), options);
  if (refolded.status != whole.status || refolded.output != whole.output) return "a folded line reads otherwise";
  return "";
}

}  // namespace quimbrel::fuzzing
