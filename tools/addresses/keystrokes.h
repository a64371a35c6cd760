#pragma once
// What a person types for an envelope, and the same envelope as text to
// look at.

#include <string>

#include "tools/addresses/envelope.h"

namespace quimbrel::addresses {

// The five lines, each ended by CR (Enter); Y to print; then Y for another
// envelope, or N after the last one.
std::string keystrokesOf(const Envelope& envelope, bool last);

// "Envelope 1 (record 3):" and the five lines numbered, in UTF-8 as they
// will print.
std::string envelopeAsText(const Envelope& envelope, std::size_t index);

}  // namespace quimbrel::addresses
