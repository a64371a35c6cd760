#include "print/printer_channel.h"

namespace quimbrel {
namespace {

// Queued bytes beyond this go to the port before the end of the job, so
// that a job of millions of empty lines needs no more memory than this.
constexpr std::size_t queueLimit = 4096;

}  // namespace

void PrinterChannel::endJob() {
  send();
  if (open_) raiseIf(port_.endJob(), lastStep_);
}

void PrinterChannel::close() {
  queued_.clear();
  if (!open_) return;
  open_ = false;
  port_.close();
}

void PrinterChannel::finish() {
  queued_.clear();
  if (!open_) return;
  open_ = false;
  raiseIf(port_.finish(), lastStep_);
}

void PrinterChannel::raiseIf(const std::optional<DeviceFault>& fault, Step step) const {
  if (fault) throw FatalError(errorCodeFor(*fault), step, port_.faultCause());
}

void PrinterChannel::sendIfMany() {
  if (queued_.size() >= queueLimit) send();
}

// What is queued goes to the port in one call; a failure is raised at the
// step of the piece it struck, and nothing queued after it is sent.
void PrinterChannel::send() {
  if (queued_.empty()) return;
  const std::optional<PieceFault> fault = deliverQueued();
  lastStep_ = queued_.stepOf(fault ? fault->piece : queued_.pieceEnds().size() - 1);
  queued_.clear();
  if (fault) raiseIf(fault->fault, lastStep_);
}

// The first byte of the run opens the port, so a failed open is the failure
// of that byte's step and nothing has been sent; so is a failed start of a
// job.
std::optional<PieceFault> PrinterChannel::deliverQueued() {
  if (!open_) {
    if (const std::optional<DeviceFault> fault = port_.open()) return PieceFault{0, *fault};
    open_ = true;
  }
  if (jobStarting_) {
    jobStarting_ = false;
    if (const std::optional<DeviceFault> fault = port_.startJob()) return PieceFault{0, *fault};
  }
  return port_.writePieces(queued_.bytes(), queued_.pieceEnds());
}

}  // namespace quimbrel
