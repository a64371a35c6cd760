#pragma once
// A printer port that keeps every byte: what the program's own print job
// sends, to compare a run's printer bytes against.

#include <string>

#include "print/printer_port.h"

namespace quimbrel::bench {

class RecordingPort final : public PrinterPort {
 public:
  std::optional<DeviceFault> open() override { return std::nullopt; }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return std::nullopt;
  }
  void close() override {}
  std::string bytes;
};

}  // namespace quimbrel::bench
