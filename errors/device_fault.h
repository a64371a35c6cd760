#pragma once
// What a device can report, and the error code each report becomes.

#include <cstdint>

namespace quimbrel {

enum class DeviceFault : std::uint8_t {
  Unavailable,  // cannot be opened, refused a write, or unit not recognised
  NotReady,     // off line, switched off, or did not take a byte in time
  WriteFault,
  OutOfPaper,
  Denied,   // write protection, sharing or lock violation
  IoError,  // any other failure
};

std::uint8_t errorCodeFor(DeviceFault fault);

}  // namespace quimbrel
