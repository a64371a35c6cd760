#include "errors/device_fault.h"

#include "errors/fatal_error.h"

namespace quimbrel {

std::uint8_t errorCodeFor(DeviceFault fault) {
  switch (fault) {
    case DeviceFault::Unavailable: return code::deviceUnavailable;
    case DeviceFault::NotReady: return code::deviceTimeout;
    case DeviceFault::WriteFault: return code::deviceFault;
    case DeviceFault::OutOfPaper: return code::outOfPaper;
    case DeviceFault::Denied: return code::permissionDenied;
    case DeviceFault::IoError: return code::deviceIoError;
  }
  return code::deviceIoError;
}

}  // namespace quimbrel
