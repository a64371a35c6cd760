#pragma once
// What a person types for an envelope, and the same envelope as text to
// look at.

#include <string>
#include <string_view>

#include "tools/addresses/envelope.h"

namespace quimbrel::addresses {

// The five lines, each ended by CR (Enter), and Y to print, added to `keys`.
void appendKeystrokes(const Envelope& envelope, std::string& keys);

// The answers to "Another Envelope Y/N": between two envelopes, and after
// the last one.
constexpr std::string_view anotherEnvelope = "Y";
constexpr std::string_view noMoreEnvelopes = "N";

// "Envelope 1 (record 3):" and the five lines numbered, in UTF-8 as they
// will print.
std::string envelopeAsText(const Envelope& envelope, std::size_t index);

}  // namespace quimbrel::addresses
