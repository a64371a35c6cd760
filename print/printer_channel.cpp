#include "print/printer_channel.h"

#include <array>

namespace quimbrel {
namespace {

constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t firstCountedByte = 0x20;
constexpr std::uint8_t lineWidth = 80;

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

// A piece goes to the port in one call, its bytes still one write each;
// most pieces need no byte added and go without a copy.
void PrinterChannel::write(std::string_view text, Step step) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (const std::optional<std::uint8_t> column = columnAfterPlain(bytes, column_)) {
    column_ = *column;
    send(bytes, step);
    return;
  }
  pending_.clear();
  for (const std::uint8_t byte : bytes) add(byte);
  send(pending_, step);
}

void PrinterChannel::lineEnd(Step step) {
  static constexpr std::array<std::uint8_t, 2> lineEndBytes = {carriageReturn, lineFeed};
  column_ = 0;
  send(lineEndBytes, step);
}

void PrinterChannel::endJob() {
  if (open_) raiseIf(port_.endJob(), lastStep_);
}

void PrinterChannel::close() {
  if (!open_) return;
  open_ = false;
  port_.close();
}

void PrinterChannel::finish() {
  if (!open_) return;
  open_ = false;
  raiseIf(port_.finish(), lastStep_);
}

// The column rules: printable bytes (and 80..FF) count, CR becomes CR LF,
// BS steps back, other control bytes pass without counting.
void PrinterChannel::add(std::uint8_t byte) {
  pending_.push_back(byte);
  if (byte == carriageReturn) {
    column_ = 0;
    pending_.push_back(lineFeed);
  } else if (byte == backspace) {
    if (column_ > 0) --column_;
  } else if (byte >= firstCountedByte && ++column_ == lineWidth) {
    column_ = 0;
    pending_.push_back(carriageReturn);
    pending_.push_back(lineFeed);
  }
}

void PrinterChannel::raiseIf(const std::optional<DeviceFault>& fault, Step step) const {
  if (fault) throw FatalError(errorCodeFor(*fault), step, port_.faultCause());
}

// The first byte of the run opens the port, so a failed open is the failure
// of that byte's step and nothing has been sent; so is a failed start of a
// job.
void PrinterChannel::send(std::span<const std::uint8_t> bytes, Step step) {
  if (bytes.empty()) return;
  lastStep_ = step;
  if (!open_) {
    raiseIf(port_.open(), step);
    open_ = true;
  }
  if (jobStarting_) {
    jobStarting_ = false;
    raiseIf(port_.startJob(), step);
  }
  raiseIf(port_.writeBytes(bytes), step);
}

}  // namespace quimbrel
