#include "print/printer_channel.h"


namespace quimbrel {
namespace {

constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t firstCountedByte = 0x20;
constexpr std::uint8_t lineWidth = 80;
// Queued bytes beyond this go to the port before the end of the job, so
// that a job of millions of empty lines needs no more memory than this.
constexpr std::size_t queueLimit = 4096;

// The column after `bytes` when the column rules leave them as they are (no
// CR, no BS, no break after 80 columns); nullopt otherwise.
std::optional<std::uint8_t> columnAfterPlain(std::span<const std::uint8_t> bytes, std::uint8_t column) {
  for (const std::uint8_t byte : bytes) {
    if (byte == carriageReturn || byte == backspace) return std::nullopt;
    if (byte >= firstCountedByte && ++column == lineWidth) return std::nullopt;
  }
  return column;
}

}  // namespace

// Most pieces need no byte added by the column rules and are queued as
// they are.
void PrinterChannel::write(std::string_view text, Step step) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (const std::optional<std::uint8_t> column = columnAfterPlain(bytes, column_)) {
    column_ = *column;
    queued_.insert(queued_.end(), bytes.begin(), bytes.end());
  } else {
    for (const std::uint8_t byte : bytes) add(byte);
  }
  endPiece(step);
}

void PrinterChannel::lineEnd(Step step) {
  column_ = 0;
  queued_.push_back(carriageReturn);
  queued_.push_back(lineFeed);
  endPiece(step);
}

void PrinterChannel::endJob() {
  send();
  if (open_) raiseIf(port_.endJob(), lastStep_);
}

void PrinterChannel::close() {
  clearQueue();
  if (!open_) return;
  open_ = false;
  port_.close();
}

void PrinterChannel::finish() {
  clearQueue();
  if (!open_) return;
  open_ = false;
  raiseIf(port_.finish(), lastStep_);
}

// The column rules: printable bytes (and 80..FF) count, CR becomes CR LF,
// BS steps back, other control bytes pass without counting.
void PrinterChannel::add(std::uint8_t byte) {
  queued_.push_back(byte);
  if (byte == carriageReturn) {
    column_ = 0;
    queued_.push_back(lineFeed);
  } else if (byte == backspace) {
    if (column_ > 0) --column_;
  } else if (byte >= firstCountedByte && ++column_ == lineWidth) {
    column_ = 0;
    queued_.push_back(carriageReturn);
    queued_.push_back(lineFeed);
  }
}

// The bytes queued since the last piece become a piece failing at `step`,
// or join the last one when it fails at the same step.
void PrinterChannel::endPiece(Step step) {
  const std::size_t end = queued_.size();
  if (end == (pieceEnds_.empty() ? 0 : pieceEnds_.back())) return;
  if (!pieceSteps_.empty() && pieceSteps_.back() == step) {
    pieceEnds_.back() = end;
  } else {
    pieceEnds_.push_back(end);
    pieceSteps_.push_back(step);
  }
  if (end >= queueLimit) send();
}

void PrinterChannel::clearQueue() {
  queued_.clear();
  pieceEnds_.clear();
  pieceSteps_.clear();
}

void PrinterChannel::raiseIf(const std::optional<DeviceFault>& fault, Step step) const {
  if (fault) throw FatalError(errorCodeFor(*fault), step, port_.faultCause());
}

// What is queued goes to the port in one call; a failure is raised at the
// step of the piece it struck, and nothing queued after it is sent.
void PrinterChannel::send() {
  if (pieceEnds_.empty()) return;
  const std::optional<PieceFault> fault = deliverQueued();
  lastStep_ = pieceSteps_[fault ? fault->piece : pieceSteps_.size() - 1];
  clearQueue();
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
  return port_.writePieces(queued_, pieceEnds_);
}

}  // namespace quimbrel
