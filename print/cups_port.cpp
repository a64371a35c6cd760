#include "print/cups_port.h"

#include <cstring>
#include <exception>

namespace quimbrel {
namespace {

constexpr const char* pclFormat = "application/vnd.hp-PCL";
constexpr const char* pdfFormat = "application/pdf";
// The size name of a COM-10 envelope in the printing standards.
constexpr const char* envelopeMedia = "na_number-10_4.125x9.5in";

std::string nameInLpt1(const CupsTarget& target) {
  return target.kind == CupsTarget::Kind::Queue ? "cups:" + target.name : target.name;
}

}  // namespace

CupsPort::CupsPort(CupsTarget target, PdfOfJob pdfOfJob, std::chrono::milliseconds connectWait,
                   std::chrono::milliseconds answerWait)
    : printerName_(nameInLpt1(target)),
      directPrinter_(target.kind == CupsTarget::Kind::Printer),
      destination_(std::move(target), connectWait, answerWait),
      pdfOfJob_(std::move(pdfOfJob)) {}

// `words` for a refusal; a request without an answer in time has its own.
std::optional<DeviceFault> CupsPort::noted(std::optional<CupsFailure> failure, Failure words) {
  if (!failure) return std::nullopt;
  if (failure->fault == DeviceFault::NotReady) words = Failure::PrintSystemNoAnswer;
  if (failure->loginWanted) words = Failure::PrintSystemLogin;
  cause_ = Cause{words, printerName_, std::move(failure->words)};
  return failure->fault;
}

// A printer reached directly that lists neither PCL nor PDF is sent the
// PCL as raw data all the same: nothing it lists would print better.
const char* CupsPort::chosenFormat() const {
  if (directPrinter_ && destination_.supportsFormat(pclFormat)) return pclFormat;
  if (destination_.isRawQueue() || !pdfOfJob_) return CUPS_FORMAT_RAW;
  if (directPrinter_ && !destination_.supportsFormat(pdfFormat)) return CUPS_FORMAT_RAW;
  return pdfFormat;
}

std::optional<DeviceFault> CupsPort::open() {
  if (auto failure = noted(destination_.connect(), Failure::PrintSystemRefused)) return failure;
  format_ = chosenFormat();
  sendsPdf_ = std::strcmp(format_, pdfFormat) == 0;
  media_ = sendsPdf_ && destination_.supportsMedia(envelopeMedia) ? envelopeMedia : nullptr;
  return std::nullopt;
}

// The job is created at the envelope's first byte, so that a queue that
// takes no jobs is found out before anything is sent; a PDF's document
// follows at its end, once the whole envelope is known.
std::optional<DeviceFault> CupsPort::startJob() {
  ++jobs_;
  envelope_.clear();
  const std::string title = "Envelope " + std::to_string(jobs_) + " (quimbrel)";
  if (auto failure = noted(destination_.createJob(title, media_), Failure::PrintSystemRefused)) return failure;
  if (sendsPdf_) return std::nullopt;
  return noted(destination_.startDocument(format_), Failure::PrintSystemRefused);
}

std::optional<DeviceFault> CupsPort::writeByte(std::uint8_t byte) { return writeBytes({&byte, 1}); }

// A piece of the envelope is added to the job in one write: its bytes
// share one step, so a failure anywhere in it is still that step's.
std::optional<DeviceFault> CupsPort::writeBytes(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (sendsPdf_) {
    envelope_ += text;
    return std::nullopt;
  }
  return noted(destination_.write(text), Failure::PrintJobCancelled);
}

std::optional<DeviceFault> CupsPort::endJob() {
  if (sendsPdf_) return endPdfJob();
  return noted(destination_.finishJob(), Failure::PrintJobCancelled);
}

// An envelope with no text feeds nothing on a PCL printer; its job is
// cancelled, so that a blank envelope does not print either.
std::optional<DeviceFault> CupsPort::endPdfJob() {
  std::string pdf;
  try {
    pdf = pdfOfJob_(envelope_);
  } catch (const std::exception& failure) {
    cause_ = Cause{Failure::PdfNotMade, printerName_, failure.what()};
    return DeviceFault::IoError;
  }
  if (pdf.empty()) {
    destination_.cancelJob();
    return std::nullopt;
  }
  if (auto failure = noted(destination_.startDocument(pdfFormat), Failure::PrintSystemRefused)) return failure;
  if (auto failure = noted(destination_.write(pdf), Failure::PrintJobCancelled)) return failure;
  return noted(destination_.finishJob(), Failure::PrintJobCancelled);
}

void CupsPort::close() { destination_.close(); }

}  // namespace quimbrel
