#pragma once
// What must hold for any bytes read as a vCard file: the reader gives the
// same whether the file comes whole or a byte at a time, and a line folded
// anywhere (a line end and a space put between two of its characters)
// reads as the line unfolded.

#include <cstdint>
#include <span>
#include <string>

namespace quimbrel::fuzzing {

// The first byte picks the options, the next two where the fold goes; the
// rest is the file. Empty when every rule holds; otherwise what broke.
std::string vcardReadingViolation(std::span<const std::uint8_t> input);

}  // namespace quimbrel::fuzzing
