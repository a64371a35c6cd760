#include "print/cups_port.h"

namespace quimbrel {
namespace {

constexpr const char* pclFormat = "application/vnd.hp-PCL";

std::string nameInLpt1(const CupsTarget& target) {
  return target.kind == CupsTarget::Kind::Queue ? "cups:" + target.name : target.name;
}

}  // namespace

CupsPort::CupsPort(CupsTarget target, std::chrono::milliseconds connectWait, std::chrono::milliseconds answerWait)
    : printerName_(nameInLpt1(target)),
      directPrinter_(target.kind == CupsTarget::Kind::Printer),
      destination_(std::move(target), connectWait, answerWait) {}

// `words` for a refusal; a request without an answer in time has its own.
std::optional<DeviceFault> CupsPort::noted(std::optional<CupsFailure> failure, Failure words) {
  if (!failure) return std::nullopt;
  if (failure->fault == DeviceFault::NotReady) words = Failure::PrintSystemNoAnswer;
  cause_ = Cause{words, printerName_, std::move(failure->words)};
  return failure->fault;
}

// The envelope is already PCL: a queue passes it on untouched as raw data,
// and a printer reached directly is told what it is when it lists PCL.
std::optional<DeviceFault> CupsPort::open() {
  if (auto failure = noted(destination_.connect(), Failure::PrintSystemRefused)) return failure;
  format_ = CUPS_FORMAT_RAW;
  if (directPrinter_ && destination_.supportsFormat(pclFormat)) format_ = pclFormat;
  return std::nullopt;
}

std::optional<DeviceFault> CupsPort::startJob() {
  ++jobs_;
  return noted(destination_.startJob("Envelope " + std::to_string(jobs_) + " (quimbrel)", format_),
               Failure::PrintSystemRefused);
}

std::optional<DeviceFault> CupsPort::writeByte(std::uint8_t byte) { return writeBytes({&byte, 1}); }

// A piece of the envelope goes to the print system in one write: its bytes
// share one step, so a failure anywhere in it is still that step's.
std::optional<DeviceFault> CupsPort::writeBytes(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return noted(destination_.write(text), Failure::PrintJobCancelled);
}

std::optional<DeviceFault> CupsPort::endJob() {
  return noted(destination_.finishJob(), Failure::PrintJobCancelled);
}

void CupsPort::close() { destination_.close(); }

}  // namespace quimbrel
