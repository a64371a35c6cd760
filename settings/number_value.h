#pragma once
// The value of a number field: decimal or &H/&O numbers, type marks, and
// the rounding to single precision.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/fatal_error.h"

namespace quimbrel {

struct ParsedNumber {
  double value;
  // Has digits, no decimal point, no exponent, and lies within the signed
  // 16-bit (32-bit) range: what the % (&) type mark demands.
  bool wholeInt16;
  bool wholeInt32;
  // The byte a type mark would be (right after a radix number's digits,
  // the first after a decimal number that is no blank); -1 for none.
  int mark;
};

// A number field read as its bytes come, one at a time: whatever the
// field's length, 18 significant digits are kept and the rest counted, and
// only the field's start is kept, to name it in a failure.
class NumberReader {
 public:
  void add(char byte);
  // A magnitude beyond double precision, or &H/&O digits beyond 32 bits,
  // raises Overflow at `step`.
  ParsedNumber parsed(Step step) const;
  // parsed(), then the type-mark rules (Type mismatch), then the rounding
  // to single precision (Overflow), all raised at `step`.
  float value(Step step) const;
  // The field as written, without the blanks around it; only its start
  // when it is long.
  std::string shownText() const;

 private:
  enum class Phase { Leading, RadixKind, RadixSign, RadixDigits, Sign, Mantissa, ExponentSign, Exponent, Done };

  void addToDecimal(char byte);
  void endAt(char byte);
  void addDigit(int digit);
  FatalError tooLarge(Step step) const;

  Phase phase_ = Phase::Leading;
  bool negative_ = false;
  bool hasDigits_ = false;
  int mark_ = -1;
  // &H and &O numbers
  bool radixNumber_ = false;
  unsigned radix_ = 8;
  std::uint64_t radixMagnitude_ = 0;
  bool radixTooLarge_ = false;
  // decimal numbers: up to 18 significant digits and a power of ten
  bool hasPoint_ = false;
  bool hasExponent_ = false;
  std::uint64_t mantissa_ = 0;
  int significant_ = 0;
  std::int64_t powerOfTen_ = 0;
  bool exponentNegative_ = false;
  std::int64_t exponent_ = 0;
  // the start of the field, for the failure's words
  std::array<char, 128> shown_{};
  std::size_t shownSize_ = 0;
};

// A NumberReader given the collected bytes of a number field.
ParsedNumber parseNumber(std::string_view bytes, Step step);
float numberValue(std::string_view bytes, Step step);

}  // namespace quimbrel
