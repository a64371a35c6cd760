#include "print/printer_pieces.h"

#include <optional>

#include "errors/control_bytes.h"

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
  // The usual address line: every byte counted, the break not reached.
  if (bytes.size() < static_cast<std::size_t>(lineWidth - column) && firstControlByte(bytes) == bytes.size()) {
    return static_cast<std::uint8_t>(column + bytes.size());
  }
  // CR and BS are control bytes: a counted byte is tested once.
  for (const std::uint8_t byte : bytes) {
    if (byte >= firstCountedByte) {
      if (++column == lineWidth) return std::nullopt;
    } else if (byte == carriageReturn || byte == backspace) {
      return std::nullopt;
    }
  }
  return column;
}

}  // namespace

// The bytes up to `end` become a piece failing at `step`, or join the last
// one when it fails at the same step; no bytes, no piece. Every piece of a
// job ends here, and a call would cost as much as the work.
[[gnu::always_inline]] inline void PrinterPieces::endPiece(std::size_t end, Step step) {
  if (end == (pieceEnds_.empty() ? 0 : pieceEnds_.back())) return;
  if (!pieceSteps_.empty() && pieceSteps_.back() == step) {
    pieceEnds_.back() = end;
  } else {
    pieceEnds_.push_back(end);
    pieceSteps_.push_back(step);
  }
}

void PrinterPieces::write(std::string_view text, Step step) {
  addText(text);
  endPiece(bytes_.size(), step);
}

void PrinterPieces::lineEnd(Step step) {
  addLineEnd();
  endPiece(bytes_.size(), step);
}

// A line and its end fail at one step, so they make one piece at once.
void PrinterPieces::writeLine(std::string_view text, Step step) {
  addText(text);
  addLineEnd();
  endPiece(bytes_.size(), step);
}

// Most pieces need no byte added by the column rules and are copied as
// they are.
void PrinterPieces::addText(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (const std::optional<std::uint8_t> column = columnAfterPlain(bytes, column_)) {
    column_ = *column;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  } else {
    for (const std::uint8_t byte : bytes) add(byte);
  }
}

void PrinterPieces::addLineEnd() {
  column_ = 0;
  bytes_.push_back(carriageReturn);
  bytes_.push_back(lineFeed);
}

// Within `lines` no two pieces in a row share a step, so only the first can
// join the last piece here.
void PrinterPieces::append(const PrinterPieces& lines) {
  if (lines.empty()) return;
  // Into nothing (a job's first lines): no piece to join, no end to move.
  if (empty()) {
    bytes_.assign(lines.bytes_.begin(), lines.bytes_.end());
    pieceEnds_.assign(lines.pieceEnds_.begin(), lines.pieceEnds_.end());
    pieceSteps_.assign(lines.pieceSteps_.begin(), lines.pieceSteps_.end());
    column_ = lines.column_;
    return;
  }
  const std::size_t offset = bytes_.size();
  bytes_.insert(bytes_.end(), lines.bytes_.begin(), lines.bytes_.end());
  endPiece(offset + lines.pieceEnds_.front(), lines.pieceSteps_.front());
  // The ends copied in one step, then moved by the bytes before them.
  const std::size_t first = pieceEnds_.size();
  pieceEnds_.insert(pieceEnds_.end(), lines.pieceEnds_.begin() + 1, lines.pieceEnds_.end());
  for (std::size_t piece = first; piece < pieceEnds_.size(); ++piece) pieceEnds_[piece] += offset;
  pieceSteps_.insert(pieceSteps_.end(), lines.pieceSteps_.begin() + 1, lines.pieceSteps_.end());
  column_ = lines.column_;
}

void PrinterPieces::clear() {
  bytes_.clear();
  pieceEnds_.clear();
  pieceSteps_.clear();
}

// The column rules: printable bytes (and 80..FF) count, CR becomes CR LF,
// BS steps back, other control bytes pass without counting.
void PrinterPieces::add(std::uint8_t byte) {
  bytes_.push_back(byte);
  if (byte == carriageReturn) {
    column_ = 0;
    bytes_.push_back(lineFeed);
  } else if (byte == backspace) {
    if (column_ > 0) --column_;
  } else if (byte >= firstCountedByte && ++column_ == lineWidth) {
    column_ = 0;
    bytes_.push_back(carriageReturn);
    bytes_.push_back(lineFeed);
  }
}

}  // namespace quimbrel
