#pragma once
// What must hold for any bytes read as an address list: either nothing is
// written and the messages say why, or the keystrokes are whole envelopes
// that the line editor takes as typed text.

#include <cstdint>
#include <span>
#include <string>

namespace quimbrel::fuzzing {

// The first byte picks the format and the options; the rest is the file.
// Empty when every rule holds; otherwise what broke, for the crash report.
std::string addressReadingViolation(std::span<const std::uint8_t> input);

}  // namespace quimbrel::fuzzing
