#pragma once
// The printer as the program sees it: open, one job after another of one
// byte per write, close. Implementations turn the host's reports into
// DeviceFault values, so no errno or descriptor reaches the print job.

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
  // Before the first byte of every job, the first one included. A network
  // printer may have closed the connection since the last envelope and is
  // reached again here; a print system opens the job here.
  virtual std::optional<DeviceFault> startJob() { return std::nullopt; }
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
  // After the last byte of every job: returns once the printer, or the
  // print system, has the whole job.
  virtual std::optional<DeviceFault> endJob() { return std::nullopt; }
  // Ends the connection without a word more; a job not ended is dropped so
  // that no part of it prints. Used on every way out, failures included.
  virtual void close() = 0;
  // The close at the end of a run that went well: what the printer reports
  // while the connection ends (bytes it threw away) is a failure too.
  virtual std::optional<DeviceFault> finish() {
    close();
    return std::nullopt;
  }
  // The user's words for the last fault that open, startJob, writeByte,
  // endJob or finish returned (which printer, and why); nullopt where the
  // port knows none.
  virtual std::optional<Cause> faultCause() const { return std::nullopt; }
};

}  // namespace quimbrel
