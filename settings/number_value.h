#pragma once
// The value of a number field: decimal or &H/&O numbers, type marks, and
// the rounding to single precision.

#include <cstddef>
#include <string_view>

#include "errors/fatal_error.h"

namespace quimbrel {

struct ParsedNumber {
  double value;
  // Has digits, no decimal point, no exponent, and lies within the signed
  // 16-bit (32-bit) range: what the % (&) type mark demands.
  bool wholeInt16;
  bool wholeInt32;
  // Index of the byte a type mark would occupy; bytes.size() if none.
  std::size_t markIndex;
};

// Converts the collected bytes of a number field. Anything after the number
// is ignored. A magnitude beyond double precision, or &H/&O digits beyond 32
// bits, raises Overflow at `step`.
ParsedNumber parseNumber(std::string_view bytes, Step step);

// parseNumber, then the type-mark rules (Type mismatch), then the rounding
// to single precision (Overflow), all raised at `step`.
float numberValue(std::string_view bytes, Step step);

}  // namespace quimbrel
