#include "print/printer_channel.h"

namespace quimbrel {
namespace {

constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t firstCountedByte = 0x20;
constexpr std::uint8_t lineWidth = 80;

}  // namespace

void PrinterChannel::write(std::string_view text, Step step) {
  for (const char c : text) put(static_cast<std::uint8_t>(c), step);
}

void PrinterChannel::lineEnd(Step step) { put(carriageReturn, step); }

void PrinterChannel::close() {
  if (!open_) return;
  open_ = false;
  port_.close();
}

// The column rules: printable bytes (and 80..FF) count, CR becomes CR LF,
// BS steps back, other control bytes pass without counting.
void PrinterChannel::put(std::uint8_t byte, Step step) {
  send(byte, step);
  if (byte == carriageReturn) {
    column_ = 0;
    send(lineFeed, step);
  } else if (byte == backspace) {
    if (column_ > 0) --column_;
  } else if (byte >= firstCountedByte && ++column_ == lineWidth) {
    column_ = 0;
    send(carriageReturn, step);
    send(lineFeed, step);
  }
}

void PrinterChannel::raiseIf(const std::optional<DeviceFault>& fault, Step step) const {
  if (fault) throw FatalError(errorCodeFor(*fault), step, port_.faultCause());
}

// The first byte of the run opens the port, so a failed open is the failure
// of that byte's step and nothing has been sent.
void PrinterChannel::send(std::uint8_t byte, Step step) {
  if (!open_) {
    raiseIf(port_.open(), step);
    open_ = true;
    jobStarting_ = false;
  } else if (jobStarting_) {
    jobStarting_ = false;
    raiseIf(port_.startJob(), step);
  }
  raiseIf(port_.writeByte(byte), step);
}

}  // namespace quimbrel
