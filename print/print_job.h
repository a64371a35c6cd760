#pragma once
// The envelope print job: one PCL 5 byte stream per envelope.

#include <array>

#include "print/printer_channel.h"
#include "settings/settings.h"

namespace quimbrel {

// The five address lines, each 0 to 255 bytes exactly as typed.
using AddressBlock = std::array<Text, 5>;

// Sends the whole job through the channel; raises FatalError at the step of
// the byte the printer did not take.
void printEnvelope(const Settings& settings, const AddressBlock& address, PrinterChannel& channel);

// The decimal text of a single as the job writes it: sign or blank, up to
// 7 significant digits, then a blank (30 -> " 30 ", -0.25 -> "-.25 ").
Text numberText(float value);

}  // namespace quimbrel
