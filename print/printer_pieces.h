#pragma once
// Bytes for the printer after the column rules (the output column and the
// automatic line break after 80 counted columns), cut into pieces that
// each fail at one step: what the printer channel queues, and lines a job
// makes once to queue again and again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "errors/fatal_error.h"

namespace quimbrel {

class PrinterPieces {
 public:
  // `text` after the column rules; every byte, and every automatic break
  // inside the text, fails at `step`.
  void write(std::string_view text, Step step);
  // CR LF; the column goes back to 0.
  void lineEnd(Step step);
  // As write(text, step) then lineEnd(step).
  void writeLine(std::string_view text, Step step);
  // Lines made from column 0 and ended by a line end, added here at column
  // 0 (after a line end, or before any byte), as writing them here would.
  void append(const PrinterPieces& lines);
  // The bytes and pieces go; the column stays.
  void clear();

  std::uint8_t column() const { return column_; }
  bool empty() const { return pieceEnds_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // Piece k ends at pieceEnds()[k] (one past its last byte).
  std::span<const std::size_t> pieceEnds() const { return pieceEnds_; }
  Step stepOf(std::size_t piece) const { return pieceSteps_[piece]; }

 private:
  void add(std::uint8_t byte);
  void addText(std::string_view text);
  void addLineEnd();
  void endPiece(std::size_t end, Step step);

  std::uint8_t column_ = 0;
  std::vector<std::uint8_t> bytes_;
  // Bytes in a row that fail at the same step make one piece.
  std::vector<std::size_t> pieceEnds_;
  std::vector<Step> pieceSteps_;
};

}  // namespace quimbrel
