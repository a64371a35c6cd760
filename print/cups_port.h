#pragma once
// The printer as a destination of the print system, for LPT1=cups:QUEUE,
// cups: (the user's default destination) and ipp:// or ipps:// URIs of
// printers on the network. Every envelope is one job of the print system,
// named so that a person knows it in the queue, and ends only once the
// print system has accepted it; a job that fails on the way is cancelled,
// so no half envelope prints.
//
// The envelope's PCL goes as it is to a queue without a driver and to a
// printer that lists PCL. Every other destination is sent the envelope
// drawn, as a PDF or as PWG raster (destination_choice.h says which, on
// which medium, with which options), made from the envelope's bytes by the
// maker the port is given before the job is created, so that a document
// that cannot be made leaves no job behind.

#include <chrono>
#include <string>
#include <vector>

#include "print/cups_destination.h"
#include "print/destination_choice.h"
#include "print/document_request.h"
#include "print/printer_port.h"

namespace quimbrel {

class CupsPort : public PrinterPort {
 public:
  // Without `documentOfJob` every destination gets the PCL.
  explicit CupsPort(CupsTarget target, DocumentOfJob documentOfJob = nullptr,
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

  // Once open: the document format the envelopes go in, what a drawn one
  // is drawn as, and the options of every job.
  DocumentFormat format() const { return format_; }
  const DocumentRequest& request() const { return request_; }
  const std::vector<JobOption>& ticket() const { return ticket_; }

 private:
  std::optional<DeviceFault> noted(std::optional<CupsFailure> failure, Failure words);
  std::optional<DeviceFault> choose(const DestinationOffer& offer);
  std::optional<DeviceFault> sendDocument();

  std::string printerName_;  // as LPT1 names it
  CupsDestination destination_;
  DocumentOfJob documentOfJob_;
  DocumentFormat format_ = DocumentFormat::Pcl;
  std::string mimeType_;
  DocumentRequest request_;
  std::vector<JobOption> ticket_;
  std::string envelope_;  // a drawn envelope's PCL, until its end
  std::string title_;
  int jobs_ = 0;
  std::optional<Cause> cause_;
};

}  // namespace quimbrel
