#pragma once
// The printer as a destination of the print system, for LPT1=cups:QUEUE,
// cups: (the user's default destination) and ipp:// or ipps:// URIs of
// printers on the network. Every envelope is one job of the print system,
// named so that a person knows it in the queue, and ends only once the
// print system has accepted it; a job that fails on the way is cancelled,
// so no half envelope prints.

#include <chrono>
#include <string>

#include "print/cups_destination.h"
#include "print/printer_port.h"

namespace quimbrel {

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(CupsTarget target, std::chrono::milliseconds connectWait = std::chrono::seconds(10),
                    std::chrono::milliseconds answerWait = std::chrono::seconds(30));

  std::optional<DeviceFault> open() override;
  std::optional<DeviceFault> startJob() override;
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override;
  std::optional<DeviceFault> writeBytes(std::span<const std::uint8_t> bytes) override;
  std::optional<DeviceFault> endJob() override;
  void close() override;
  // The reason of the cause is the print system's own words.
  std::optional<Cause> faultCause() const override { return cause_; }

 private:
  std::optional<DeviceFault> noted(std::optional<CupsFailure> failure, Failure words);

  std::string printerName_;  // as LPT1 names it
  bool directPrinter_;
  CupsDestination destination_;
  const char* format_ = nullptr;
  int jobs_ = 0;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
