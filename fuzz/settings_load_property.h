#pragma once
// What must hold for any bytes of env.dat: the three fields come back, or
// the load fails with one of the field errors at one of the field steps.

#include <cstdint>
#include <span>
#include <string>

namespace quimbrel::fuzzing {

// Empty when every rule holds; otherwise what broke, for the crash report.
std::string settingsLoadViolation(std::span<const std::uint8_t> fileBytes);

}  // namespace quimbrel::fuzzing
