#pragma once
// The printer as a destination of the print system, for LPT1=cups:QUEUE,
// cups: (the user's default destination) and ipp:// or ipps:// URIs of
// printers on the network. Every envelope is one job of the print system,
// named so that a person knows it in the queue, and ends only once the
// print system has accepted it; a job that fails on the way is cancelled,
// so no half envelope prints.
//
// The envelope's PCL goes as it is to a queue without a driver and to a
// printer that lists PCL. Every other destination is sent the envelope as
// a PDF on a COM-10 envelope, which a queue's driver or a printer that
// takes PDF prints; the PDF is made from the envelope's bytes by the maker
// the port is given.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "print/cups_destination.h"
#include "print/printer_port.h"

namespace quimbrel {

// The PDF of one envelope job's PCL bytes, empty when it prints nothing;
// throws std::exception when it cannot be made.
using PdfOfJob = std::function<std::string(std::string_view jobBytes)>;

class CupsPort : public PrinterPort {
 public:
  // Without `pdfOfJob` every destination gets the PCL.
  explicit CupsPort(CupsTarget target, PdfOfJob pdfOfJob = nullptr,
                    std::chrono::milliseconds connectWait = std::chrono::seconds(10),
                    std::chrono::milliseconds answerWait = std::chrono::seconds(30));

  std::optional<DeviceFault> open() override;
  std::optional<DeviceFault> startJob() override;
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override;
  std::optional<DeviceFault> writeBytes(std::span<const std::uint8_t> bytes) override;
  std::optional<DeviceFault> endJob() override;
  void close() override;
  // The reason of the cause is the print system's own words.
  std::optional<Cause> faultCause() const override { return cause_; }

  // The document format the envelopes go in, once open.
  const char* format() const { return format_; }

 private:
  std::optional<DeviceFault> noted(std::optional<CupsFailure> failure, Failure words);
  const char* chosenFormat() const;
  std::optional<DeviceFault> endPdfJob();

  std::string printerName_;  // as LPT1 names it
  bool directPrinter_;
  CupsDestination destination_;
  PdfOfJob pdfOfJob_;
  const char* format_ = nullptr;
  bool sendsPdf_ = false;
  const char* media_ = nullptr;  // for a PDF, when the destination lists it
  std::string envelope_;         // a PDF envelope's PCL, until its end
  int jobs_ = 0;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
