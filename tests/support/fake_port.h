#pragma once
// A printer port in memory: records what it is given and fails where told.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    jobStartsAt.push_back(received.size());
    return static_cast<int>(jobStartsAt.size()) == failingJobStart ? startJobFault : std::nullopt;
  }
  std::optional<DeviceFault> endJob() override {
    jobEndsAt.push_back(received.size());
    return endJobFault;
  }
  std::optional<DeviceFault> finish() override {
    ++finishes;
    close();
    return finishFault;
  }
  std::optional<std::uint64_t> faultByteInJob() const override { return untakenByte; }

  std::optional<DeviceFault> openFault;
  std::optional<std::size_t> failAtByte;  // index of the byte that fails
  DeviceFault byteFault = DeviceFault::IoError;
  int failingJobStart = 0;  // 1 for the first job
  std::optional<DeviceFault> startJobFault;
  std::optional<DeviceFault> endJobFault;
  std::optional<DeviceFault> finishFault;
  // Where a fault says the printer stopped taking the job's bytes (a
  // network printer's acknowledgements), when not where the call failed.
  std::optional<std::uint64_t> untakenByte;

  std::string received;
  int opens = 0;
  int closes = 0;
  std::vector<std::size_t> jobStartsAt;  // bytes received when each job started
  std::vector<std::size_t> jobEndsAt;
  int finishes = 0;
  std::size_t writeAttempts = 0;
};

}  // namespace quimbrel::fixtures
