#pragma once
// A printer port in memory: records what it is given and fails where told.

#include <cstddef>
#include <optional>
#include <string>

#include "print/printer_port.h"

namespace quimbrel::fixtures {

struct FakePort : PrinterPort {
  std::optional<DeviceFault> open() override {
    ++opens;
    return openFault;
  }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    ++writeAttempts;
    if (failAtByte && received.size() == *failAtByte) return byteFault;
    received += static_cast<char>(byte);
    return std::nullopt;
  }
  void close() override { ++closes; }
  std::optional<DeviceFault> startJob() override {
    ++jobStarts;
    return startJobFault;
  }

  std::optional<DeviceFault> openFault;
  std::optional<std::size_t> failAtByte;  // index of the byte that fails
  DeviceFault byteFault = DeviceFault::IoError;
  std::optional<DeviceFault> startJobFault;

  std::string received;
  int opens = 0;
  int closes = 0;
  int jobStarts = 0;
  std::size_t writeAttempts = 0;
};

}  // namespace quimbrel::fixtures
