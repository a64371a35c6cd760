#pragma once
// What a person types for a list of envelopes, and the same list as text
// to look at.

#include <string>
#include <vector>

#include "tools/addresses/envelope.h"

namespace quimbrel::addresses {

// Each envelope's five lines, each ended by CR (Enter); Y to print; then Y
// for another envelope, or N after the last one.
std::string keystrokesFor(const std::vector<Envelope>& envelopes);

// "Envelope 1 (record 3):" and the five lines numbered, in UTF-8 as they
// will print.
std::string envelopesAsText(const std::vector<Envelope>& envelopes);

}  // namespace quimbrel::addresses
