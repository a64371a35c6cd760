#include "settings/number_value.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace quimbrel {
namespace {

constexpr int maxSignificantDigits = 18;  // 10^18 still fits the 64-bit mantissa
constexpr std::int64_t maxExponentDigitsValue = 32767;
constexpr std::uint64_t maxRadixValue = 0xFFFFFFFF;

// The smallest magnitudes that round to infinity (the maximum plus half a
// unit in the last place, ties going to the even infinity).
constexpr long double doubleOverflowThreshold = 0x1.fffffffffffff8p1023L;
constexpr double singleOverflowThreshold = 0x1.ffffffp127;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

int digitValue(char c, unsigned radix) {
  const char u = upper(c);
  int value = -1;
  if (u >= '0' && u <= '9') value = u - '0';
  if (u >= 'A' && u <= 'F') value = u - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

bool inRange(double value, double low, double high) { return value >= low && value <= high; }

// 10 to a whole power by squaring: exact up to 10^27, and beyond within a
// few units of the last of its 64 bits, far finer than the double and the
// single it is rounded to. The C library's powl would bring in the maths
// library, a shared library of its own loaded at every start.
long double tenToThe(std::int64_t exponent) {
  long double power = 1.0L;
  for (long double factor = 10.0L; exponent > 0; exponent >>= 1, factor *= factor) {
    if (exponent & 1) power *= factor;
  }
  return power;
}

// Formed in extended precision, so that only the rounding to double loses
// accuracy.
long double extendedMagnitude(std::uint64_t mantissa, std::int64_t powerOfTen) {
  if (mantissa == 0) return 0.0L;
  const long double scale = tenToThe(powerOfTen < 0 ? -powerOfTen : powerOfTen);
  return powerOfTen >= 0 ? static_cast<long double>(mantissa) * scale : static_cast<long double>(mantissa) / scale;
}

}  // namespace

void NumberReader::add(char byte) {
  if (shownSize_ < shown_.size() && (shownSize_ > 0 || !isBlank(byte))) shown_[shownSize_++] = byte;
  switch (phase_) {
    case Phase::Leading:
      if (isBlank(byte)) return;
      if (byte == '&') {
        radixNumber_ = true;
        phase_ = Phase::RadixKind;
        return;
      }
      phase_ = Phase::Sign;
      addToDecimal(byte);
      return;
    case Phase::RadixKind:
      // &H, &O, or octal digits right after the &.
      phase_ = Phase::RadixSign;
      if (upper(byte) == 'H') radix_ = 16;
      if (upper(byte) == 'H' || upper(byte) == 'O') return;
      [[fallthrough]];
    case Phase::RadixSign:
      phase_ = Phase::RadixDigits;
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::RadixDigits:
      // No blanks: the first byte that is not a digit ends the number.
      if (const int digit = digitValue(byte, radix_); digit >= 0) {
        hasDigits_ = true;
        radixTooLarge_ = radixTooLarge_ || radixMagnitude_ * radix_ + static_cast<unsigned>(digit) > maxRadixValue;
        if (!radixTooLarge_) radixMagnitude_ = radixMagnitude_ * radix_ + static_cast<unsigned>(digit);
        return;
      }
      endAt(byte);
      return;
    case Phase::Done: return;
    default: addToDecimal(byte);
  }
}

// Blanks are ignored anywhere inside a decimal number.
void NumberReader::addToDecimal(char byte) {
  if (isBlank(byte)) return;
  const bool sign = byte == '+' || byte == '-';
  switch (phase_) {
    case Phase::Sign:
      phase_ = Phase::Mantissa;
      if (sign) {
        negative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::Mantissa:
      if (byte >= '0' && byte <= '9') {
        addDigit(byte - '0');
      } else if (byte == '.' && !hasPoint_) {
        hasPoint_ = true;
      } else if (upper(byte) == 'E' || upper(byte) == 'D') {
        // Always an exponent, even with no digits after it.
        hasExponent_ = true;
        phase_ = Phase::ExponentSign;
      } else {
        endAt(byte);
      }
      return;
    case Phase::ExponentSign:
      phase_ = Phase::Exponent;
      if (sign) {
        exponentNegative_ = byte == '-';
        return;
      }
      [[fallthrough]];
    case Phase::Exponent:
      if (byte >= '0' && byte <= '9') {
        exponent_ = std::min(exponent_ * 10 + (byte - '0'), maxExponentDigitsValue);
      } else {
        endAt(byte);
      }
      return;
    default: return;
  }
}

// The byte that ends the number is the one a type mark would be.
void NumberReader::endAt(char byte) {
  mark_ = static_cast<unsigned char>(byte);
  phase_ = Phase::Done;
}

// Leading zeros are not significant; digits past the 18th are dropped, but
// those before the point still scale the value.
void NumberReader::addDigit(int digit) {
  hasDigits_ = true;
  const bool kept = significant_ < maxSignificantDigits;
  if (kept) {
    mantissa_ = mantissa_ * 10 + static_cast<unsigned>(digit);
    if (mantissa_ != 0) ++significant_;
  }
  if (!hasPoint_ && !kept) ++powerOfTen_;
  if (hasPoint_ && kept) --powerOfTen_;
}

FatalError NumberReader::tooLarge(Step step) const {
  return FatalError(code::overflow, step, Cause{Failure::SettingsNumberTooLarge, shownText()});
}

std::string NumberReader::shownText() const {
  std::size_t size = shownSize_;
  while (size > 0 && isBlank(shown_[size - 1])) --size;
  return std::string(shown_.data(), size);
}

// &H, &O or & alone: a 32-bit two's-complement whole number, 16-bit when
// it fits in four hex digits unless an & right after the digits asks for
// the unsigned value. The sign applies first: &H-1 is FFFFFFFF, so -1.
ParsedNumber NumberReader::parsed(Step step) const {
  if (radixNumber_) {
    if (radixTooLarge_) throw tooLarge(step);
    const auto magnitude = static_cast<std::uint32_t>(radixMagnitude_);
    const std::uint32_t bits = negative_ ? 0u - magnitude : magnitude;
    const double value =
        bits <= 0xFFFF && mark_ != '&' ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
    return {value, hasDigits_ && inRange(value, -32768, 32767), hasDigits_, mark_};
  }
  const long double magnitude =
      extendedMagnitude(mantissa_, powerOfTen_ + (exponentNegative_ ? -exponent_ : exponent_));
  if (magnitude >= doubleOverflowThreshold) throw tooLarge(step);
  double value = static_cast<double>(magnitude);
  // A zero is always +0, whatever its sign was.
  if (negative_ && value != 0.0) value = -value;
  const bool whole = hasDigits_ && !hasPoint_ && !hasExponent_;
  return {value, whole && inRange(value, -32768, 32767), whole && inRange(value, -2147483648.0, 2147483647.0), mark_};
}

float NumberReader::value(Step step) const {
  const ParsedNumber number = parsed(step);
  if ((number.mark == '%' && !number.wholeInt16) || (number.mark == '&' && !number.wholeInt32)) {
    throw FatalError(code::typeMismatch, step, Cause{Failure::SettingsTypeMark, shownText()});
  }
  if (std::fabs(number.value) >= singleOverflowThreshold) throw tooLarge(step);
  const float single = static_cast<float>(number.value);
  // An underflow to zero keeps no sign either.
  return single == 0.0f ? 0.0f : single;
}

ParsedNumber parseNumber(std::string_view bytes, Step step) {
  NumberReader reader;
  for (const char byte : bytes) reader.add(byte);
  return reader.parsed(step);
}

float numberValue(std::string_view bytes, Step step) {
  NumberReader reader;
  for (const char byte : bytes) reader.add(byte);
  return reader.value(step);
}

}  // namespace quimbrel
