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

// The field as the user wrote it, without the blanks around it.
std::string trimmed(std::string_view bytes) {
  while (!bytes.empty() && isBlank(bytes.front())) bytes.remove_prefix(1);
  while (!bytes.empty() && isBlank(bytes.back())) bytes.remove_suffix(1);
  return std::string(bytes);
}

FatalError tooLarge(std::string_view bytes, Step step) {
  return FatalError(code::overflow, step, Cause{Failure::SettingsNumberTooLarge, trimmed(bytes)});
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

int digitValue(char c, unsigned radix) {
  const char u = upper(c);
  int value = -1;
  if (u >= '0' && u <= '9') value = u - '0';
  if (u >= 'A' && u <= 'F') value = u - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

bool inRange(double value, double low, double high) { return value >= low && value <= high; }

// &H, &O or & alone: a 32-bit two's-complement whole number, 16-bit when
// it fits in four hex digits unless an & right after the digits asks for
// the unsigned value. The sign applies first: &H-1 is FFFFFFFF, so -1.
ParsedNumber parseRadix(std::string_view bytes, std::size_t pos, Step step) {
  unsigned radix = 8;
  if (pos < bytes.size() && upper(bytes[pos]) == 'H') {
    radix = 16;
    ++pos;
  } else if (pos < bytes.size() && upper(bytes[pos]) == 'O') {
    ++pos;
  }
  bool negative = false;
  if (pos < bytes.size() && (bytes[pos] == '+' || bytes[pos] == '-')) negative = bytes[pos++] == '-';
  std::uint64_t magnitude = 0;
  bool hasDigits = false;
  for (; pos < bytes.size(); ++pos) {
    const int digit = digitValue(bytes[pos], radix);
    if (digit < 0) break;
    magnitude = magnitude * radix + static_cast<unsigned>(digit);
    if (magnitude > maxRadixValue) throw tooLarge(bytes, step);
    hasDigits = true;
  }
  const std::uint32_t bits = negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                      : static_cast<std::uint32_t>(magnitude);
  const bool unsignedMark = pos < bytes.size() && bytes[pos] == '&';
  const double value = bits <= 0xFFFF && !unsignedMark ? static_cast<std::int16_t>(bits)
                                                       : static_cast<std::int32_t>(bits);
  return {value, hasDigits && inRange(value, -32768, 32767), hasDigits, pos};
}

// A decimal number as read: up to 18 significant digits and a power of ten.
struct DecimalDigits {
  bool negative = false;
  bool hasDigits = false;
  bool hasPoint = false;
  bool hasExponent = false;
  std::uint64_t mantissa = 0;
  int significant = 0;
  std::int64_t powerOfTen = 0;

  // Leading zeros are not significant; digits past the 18th are dropped,
  // but those before the point still scale the value.
  void addDigit(int digit) {
    hasDigits = true;
    const bool kept = significant < maxSignificantDigits;
    if (kept) {
      mantissa = mantissa * 10 + static_cast<unsigned>(digit);
      if (mantissa != 0) ++significant;
    }
    if (!hasPoint && !kept) ++powerOfTen;
    if (hasPoint && kept) --powerOfTen;
  }
};

// Blanks are ignored anywhere inside a decimal number.
struct BlankSkippingCursor {
  std::string_view bytes;
  std::size_t pos;

  int peek() {
    while (pos < bytes.size() && isBlank(bytes[pos])) ++pos;
    return pos < bytes.size() ? bytes[pos] : -1;
  }
  bool takeSign() {
    const int c = peek();
    if (c == '+' || c == '-') ++pos;
    return c == '-';
  }
};

std::int64_t readExponent(BlankSkippingCursor& cursor) {
  const bool negative = cursor.takeSign();
  std::int64_t exponent = 0;
  for (int c = cursor.peek(); c >= '0' && c <= '9'; c = cursor.peek()) {
    exponent = std::min(exponent * 10 + (c - '0'), maxExponentDigitsValue);
    ++cursor.pos;
  }
  return negative ? -exponent : exponent;
}

DecimalDigits readDecimal(BlankSkippingCursor& cursor) {
  DecimalDigits digits;
  digits.negative = cursor.takeSign();
  for (int c = cursor.peek();; c = cursor.peek()) {
    if (c >= '0' && c <= '9') {
      digits.addDigit(c - '0');
    } else if (c == '.' && !digits.hasPoint) {
      digits.hasPoint = true;
    } else {
      break;
    }
    ++cursor.pos;
  }
  const int c = upper(static_cast<char>(cursor.peek()));
  if (c == 'E' || c == 'D') {
    digits.hasExponent = true;
    ++cursor.pos;
    digits.powerOfTen += readExponent(cursor);
  }
  return digits;
}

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
long double extendedMagnitude(const DecimalDigits& digits) {
  if (digits.mantissa == 0) return 0.0L;
  const long double mantissa = static_cast<long double>(digits.mantissa);
  const long double scale = tenToThe(std::abs(digits.powerOfTen));
  return digits.powerOfTen >= 0 ? mantissa * scale : mantissa / scale;
}

ParsedNumber parseDecimal(std::string_view bytes, std::size_t pos, Step step) {
  BlankSkippingCursor cursor{bytes, pos};
  const DecimalDigits digits = readDecimal(cursor);
  const long double magnitude = extendedMagnitude(digits);
  if (magnitude >= doubleOverflowThreshold) throw tooLarge(bytes, step);
  double value = static_cast<double>(magnitude);
  // A zero is always +0, whatever its sign was.
  if (digits.negative && value != 0.0) value = -value;
  const bool whole = digits.hasDigits && !digits.hasPoint && !digits.hasExponent;
  cursor.peek();
  return {value, whole && inRange(value, -32768, 32767),
          whole && inRange(value, -2147483648.0, 2147483647.0), cursor.pos};
}

void checkTypeMark(std::string_view bytes, const ParsedNumber& number, Step step) {
  if (number.markIndex >= bytes.size()) return;
  const char mark = bytes[number.markIndex];
  if ((mark == '%' && !number.wholeInt16) || (mark == '&' && !number.wholeInt32)) {
    throw FatalError(code::typeMismatch, step, Cause{Failure::SettingsTypeMark, trimmed(bytes)});
  }
}

float roundToSingle(std::string_view bytes, double value, Step step) {
  if (std::fabs(value) >= singleOverflowThreshold) throw tooLarge(bytes, step);
  const float single = static_cast<float>(value);
  // An underflow to zero keeps no sign either.
  return single == 0.0f ? 0.0f : single;
}

}  // namespace

ParsedNumber parseNumber(std::string_view bytes, Step step) {
  std::size_t pos = 0;
  while (pos < bytes.size() && isBlank(bytes[pos])) ++pos;
  if (pos < bytes.size() && bytes[pos] == '&') return parseRadix(bytes, pos + 1, step);
  return parseDecimal(bytes, pos, step);
}

float numberValue(std::string_view bytes, Step step) {
  const ParsedNumber number = parseNumber(bytes, step);
  checkTypeMark(bytes, number, step);
  return roundToSingle(bytes, number.value, step);
}

}  // namespace quimbrel
