#include "print/cups_port.h"

#include <exception>

namespace quimbrel {
namespace {

std::string nameInLpt1(const CupsTarget& target) {
  return target.kind == CupsTarget::Kind::Queue ? "cups:" + target.name : target.name;
}

}  // namespace

CupsPort::CupsPort(CupsTarget target, DocumentOfJob documentOfJob, std::chrono::milliseconds connectWait,
                   std::chrono::milliseconds answerWait)
    : printerName_(nameInLpt1(target)),
      destination_(std::move(target), connectWait, answerWait),
      documentOfJob_(std::move(documentOfJob)) {}

// `words` for a refusal; a request without an answer in time has its own.
std::optional<DeviceFault> CupsPort::noted(std::optional<CupsFailure> failure, Failure words) {
  if (!failure) return std::nullopt;
  if (failure->fault == DeviceFault::NotReady) words = Failure::PrintSystemNoAnswer;
  if (failure->loginWanted) words = Failure::PrintSystemLogin;
  cause_ = Cause{words, printerName_, std::move(failure->words)};
  return failure->fault;
}

std::optional<DeviceFault> CupsPort::open() {
  if (auto failure = noted(destination_.connect(), Failure::PrintSystemRefused)) return failure;
  return choose(destination_.offer());
}

// A destination that can print nothing of the envelope, or only on
// another sheet, is found out before anything is sent.
std::optional<DeviceFault> CupsPort::choose(const DestinationOffer& offer) {
  const std::optional<DocumentFormat> format = documentOfJob_ ? chooseFormat(offer) : DocumentFormat::Pcl;
  if (!format) {
    cause_ = Cause{Failure::PrintSystemNoFormat, printerName_, listedFormats(offer)};
    return DeviceFault::Unavailable;
  }
  format_ = *format;
  mimeType_ = mimeTypeOf(format_, offer);
  const bool drawn = format_ != DocumentFormat::Pcl;
  const std::optional<ChosenMedium> medium = drawn || offer.directPrinter ? chooseMedium(offer) : std::nullopt;
  if (drawn && !medium) {
    cause_ = Cause{Failure::PrintSystemNoEnvelope, printerName_};
    return DeviceFault::Unavailable;
  }
  if (drawn) {
    const std::optional<RasterChoice> raster = chooseRaster(offer);
    const bool rastered = format_ == DocumentFormat::PwgRaster;
    request_ = {.format = format_,
                .medium = std::string(medium->envelope->name),
                .resolution = rastered ? raster->resolution : 0,
                .colourSpace = rastered ? raster->colourSpace : ""};
  }
  ticket_ = jobTicket(offer, format_, medium);
  return std::nullopt;
}

// The PCL's job is created at the envelope's first byte, so that a queue
// that takes no jobs is found out before anything is sent; a drawn
// envelope's job, once the whole envelope is known and its document made.
std::optional<DeviceFault> CupsPort::startJob() {
  ++jobs_;
  envelope_.clear();
  title_ = "Envelope " + std::to_string(jobs_) + " (quimbrel)";
  if (format_ != DocumentFormat::Pcl) return std::nullopt;
  if (auto failure = noted(destination_.createJob(title_, ticket_), Failure::PrintSystemRefused)) return failure;
  return noted(destination_.startDocument(mimeType_.c_str()), Failure::PrintSystemRefused);
}

std::optional<DeviceFault> CupsPort::writeByte(std::uint8_t byte) { return writeBytes({&byte, 1}); }

// A piece of the envelope is added to the job in one write: its bytes
// share one step, so a failure anywhere in it is still that step's.
std::optional<DeviceFault> CupsPort::writeBytes(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (format_ != DocumentFormat::Pcl) {
    envelope_ += text;
    return std::nullopt;
  }
  return noted(destination_.write(text), Failure::PrintJobCancelled);
}

std::optional<DeviceFault> CupsPort::endJob() {
  if (format_ != DocumentFormat::Pcl) return sendDocument();
  return noted(destination_.finishJob(), Failure::PrintJobCancelled);
}

// An envelope with no text feeds nothing on a PCL printer, so it makes no
// job either.
std::optional<DeviceFault> CupsPort::sendDocument() {
  std::string document;
  try {
    document = documentOfJob_(envelope_, request_);
  } catch (const std::exception& failure) {
    const Failure words = format_ == DocumentFormat::Pdf ? Failure::PdfNotMade : Failure::RasterNotMade;
    cause_ = Cause{words, printerName_, failure.what()};
    return DeviceFault::IoError;
  }
  if (document.empty()) return std::nullopt;
  if (auto failure = noted(destination_.createJob(title_, ticket_), Failure::PrintSystemRefused)) return failure;
  if (auto failure = noted(destination_.startDocument(mimeType_.c_str()), Failure::PrintSystemRefused)) {
    return failure;
  }
  if (auto failure = noted(destination_.write(document), Failure::PrintJobCancelled)) return failure;
  return noted(destination_.finishJob(), Failure::PrintJobCancelled);
}

void CupsPort::close() { destination_.close(); }

}  // namespace quimbrel
