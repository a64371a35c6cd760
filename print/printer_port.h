#pragma once
// The printer as the program sees it: open, one byte per write, close.
// Implementations turn the host's reports into DeviceFault values, so no
// errno or descriptor reaches the print job.

#include <cstdint>
#include <optional>
#include <span>

#include "errors/cause.h"
#include "errors/device_fault.h"

namespace quimbrel {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::optional<DeviceFault> open() = 0;
  // Blocks until the device has taken the byte or failed.
  virtual std::optional<DeviceFault> writeByte(std::uint8_t byte) = 0;
  // The bytes in order, each as writeByte would, up to the first fault.
  // Ports override it to save a call per byte.
  virtual std::optional<DeviceFault> writeBytes(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (const std::optional<DeviceFault> fault = writeByte(byte)) return fault;
    }
    return std::nullopt;
  }
  virtual void close() = 0;
  // Called before the first byte of every job after the port was opened. A
  // network printer may have dropped the connection between two envelopes;
  // its port reconnects here. A device has nothing to do.
  virtual std::optional<DeviceFault> startJob() { return std::nullopt; }
  // The user's words for the last fault that open, startJob or writeByte
  // returned (which printer, and why); nullopt where the port knows none.
  virtual std::optional<Cause> faultCause() const { return std::nullopt; }
};

}  // namespace quimbrel
