#pragma once
// One record made into the five lines the program takes, in code page 437,
// with what is wrong with it or what had to change.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {

constexpr std::size_t envelopeLines = 5;
constexpr std::size_t longestLine = 255;

struct Envelope {
  std::size_t record = 0;
  std::array<std::string, envelopeLines> lines{};  // code page 437; unused ones empty
};

struct EnvelopeCheck {
  std::optional<Envelope> envelope;   // none when the record is bad
  std::string problem;                // why it is bad
  std::vector<std::string> warnings;  // characters printed otherwise
};

// A bad record (its reader's problem, more than five lines, a line over 255
// characters, text that would be read as keys) gives no envelope.
EnvelopeCheck checkEnvelope(const SourceRecord& record);

}  // namespace quimbrel::addresses
