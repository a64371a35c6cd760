#pragma once
// What must hold for any keys typed into the line entry: the text stays
// within its limit and free of code 0, the cursor stays on the screen, and
// the row below the window changes only through the legend key.

#include <cstdint>
#include <span>
#include <string>

namespace quimbrel::fuzzing {

// The first three bytes set the scene (where the entry starts, the prompt,
// console or redirected keys, the legend); the rest are keys, two bytes
// each. Empty when every rule holds; otherwise what broke.
std::string lineEditingViolation(std::span<const std::uint8_t> input);

}  // namespace quimbrel::fuzzing
