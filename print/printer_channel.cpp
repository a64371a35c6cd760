#include "print/printer_channel.h"

#include <algorithm>

namespace quimbrel {
namespace {

// Queued bytes beyond this go to the port before the end of the job, so
// that a job of millions of empty lines needs no more memory than this.
constexpr std::size_t queueLimit = 4096;

}  // namespace

// The job's last bytes stay queued while the port ends the job, so that a
// failure found there is told at the step of the byte it struck.
void PrinterChannel::endJob() {
  sendQueued();
  if (open_) {
    const std::optional<DeviceFault> fault = port_.endJob();
    const std::optional<std::uint64_t> byte = fault ? port_.faultByteInJob() : std::nullopt;
    raiseIf(fault, byte ? stepOfJobByte(*byte) : lastStep_);
  }
  queued_.clear();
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
  if (queued_.size() < queueLimit) return;
  sendQueued();
  keepSentSteps();
  jobBytesSent_ += queued_.size();
  queued_.clear();
}

// What is queued goes to the port in one call; a failure is raised at the
// step of the piece it struck, and nothing queued after it is sent. The
// bytes stay queued.
void PrinterChannel::sendQueued() {
  if (queued_.empty()) return;
  const std::optional<PieceFault> fault = deliverQueued();
  lastStep_ = fault ? stepOfFault(fault->piece) : queued_.stepOf(queued_.pieceEnds().size() - 1);
  if (fault) raiseIf(fault->fault, lastStep_);
}

void PrinterChannel::keepSentSteps() {
  for (std::size_t piece = 0; piece < queued_.pieceEnds().size(); ++piece) {
    const std::uint64_t end = jobBytesSent_ + queued_.pieceEnds()[piece];
    if (!sentSteps_.empty() && sentSteps_.back().step == queued_.stepOf(piece)) {
      sentSteps_.back().end = end;
    } else {
      sentSteps_.push_back({end, queued_.stepOf(piece)});
    }
  }
}

// The piece the failing call struck, unless the port knows the first byte
// the printer did not take: that byte's step, wherever in the job it lies.
Step PrinterChannel::stepOfFault(std::size_t piece) const {
  const std::optional<std::uint64_t> byte = port_.faultByteInJob();
  return byte ? stepOfJobByte(*byte) : queued_.stepOf(piece);
}

// A byte past the last one sent (every byte taken, then the printer
// failed) is the last byte's.
Step PrinterChannel::stepOfJobByte(std::uint64_t byte) const {
  if (byte < jobBytesSent_) {
    return std::upper_bound(sentSteps_.begin(), sentSteps_.end(), byte,
                            [](std::uint64_t at, const SentSteps& run) { return at < run.end; })
        ->step;
  }
  if (queued_.empty()) return lastStep_;
  const std::span<const std::size_t> ends = queued_.pieceEnds();
  const std::size_t piece = pieceOfByte(ends, static_cast<std::size_t>(byte - jobBytesSent_));
  return queued_.stepOf(std::min(piece, ends.size() - 1));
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
