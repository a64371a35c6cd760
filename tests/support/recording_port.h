#pragma once
// A printer port for in-process tests: records every byte, and can fail at
// a chosen byte with a chosen fault.

#include <optional>
#include <string>

#include "print/printer_port.h"

namespace quimbrel::testing {

class RecordingPort final : public PrinterPort {
 public:
  RecordingPort() = default;
  // Byte number `failAt` (0-based, over the whole run) is refused with `fault`.
  RecordingPort(std::size_t failAt, DeviceFault fault) : failAt_(failAt), fault_(fault) {}

  std::optional<DeviceFault> open() override {
    ++opens;
    return std::nullopt;
  }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    if (failAt_ && bytes.size() == *failAt_) return fault_;
    bytes.push_back(static_cast<char>(byte));
    return std::nullopt;
  }
  void close() override { ++closes; }

  std::string bytes;
  int opens = 0;
  int closes = 0;

 private:
  std::optional<std::size_t> failAt_;
  DeviceFault fault_ = DeviceFault::IoError;
};

}  // namespace quimbrel::testing
