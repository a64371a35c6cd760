#pragma once
// What must hold for any bytes a terminal may send: the decoder neither
// crashes nor makes up keys the PC keyboard cannot give, and it recovers.

#include <cstdint>
#include <span>
#include <string>

namespace quimbrel::fuzzing {

// The first byte picks the terminal type, the second how the rest is cut
// into reads. Empty when every rule holds; otherwise what broke.
std::string keyDecodingViolation(std::span<const std::uint8_t> input);

}  // namespace quimbrel::fuzzing
