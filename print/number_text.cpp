// The decimal text of a single, as the left-margin command carries it.
//
// The digits come from the exact value of the float, not from a double or
// from printf: a half at the 7th significant digit rounds away from zero,
// which needs the exact expansion to tell a true half from a near one.

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "print/print_job.h"

namespace quimbrel {
namespace {

constexpr int significantDigits = 7;

// value = digits (most significant first, read as an integer) x 10^exponent
struct Decimal {
  std::vector<std::uint8_t> digits;
  int exponent = 0;
};

// Little-endian decimal digits, multiplied in place by a small factor.
void multiplyDigits(std::vector<std::uint8_t>& littleEndian, int factor) {
  int carry = 0;
  for (std::uint8_t& digit : littleEndian) {
    const int product = digit * factor + carry;
    digit = static_cast<std::uint8_t>(product % 10);
    carry = product / 10;
  }
  for (; carry > 0; carry /= 10) littleEndian.push_back(static_cast<std::uint8_t>(carry % 10));
}

// A float is mantissa x 2^e exactly; for e < 0 that is mantissa x 5^-e x 10^e,
// so every float has a finite decimal expansion found by small multiplications.
Decimal exactDecimal(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  std::uint32_t mantissa = biasedExponent == 0 ? fraction : (fraction | 0x800000);
  int binaryExponent = biasedExponent == 0 ? -149 : biasedExponent - 150;
  // Whole numbers such as 10 carry twenty zero bits: each would cost a
  // multiplication of every digit and changes nothing in the value.
  while (mantissa != 0 && (mantissa & 1) == 0 && binaryExponent < 0) {
    mantissa >>= 1;
    ++binaryExponent;
  }

  std::vector<std::uint8_t> littleEndian;
  for (; mantissa > 0; mantissa /= 10) littleEndian.push_back(static_cast<std::uint8_t>(mantissa % 10));
  if (littleEndian.empty()) return {{0}, 0};

  Decimal result;
  if (binaryExponent >= 0) {
    for (int i = 0; i < binaryExponent; ++i) multiplyDigits(littleEndian, 2);
  } else {
    for (int i = 0; i < -binaryExponent; ++i) multiplyDigits(littleEndian, 5);
    result.exponent = binaryExponent;
  }
  result.digits.assign(littleEndian.rbegin(), littleEndian.rend());
  return result;
}

// Keeps 7 significant digits, a half rounding up in magnitude, then drops
// trailing zeros (zero itself stays the single digit 0).
Decimal roundedToSignificant(Decimal value) {
  std::vector<std::uint8_t>& digits = value.digits;
  if (digits.size() > significantDigits) {
    const bool roundUp = digits[significantDigits] >= 5;
    value.exponent += static_cast<int>(digits.size()) - significantDigits;
    digits.resize(significantDigits);
    std::size_t position = digits.size();
    while (roundUp && position > 0) {
      --position;
      if (digits[position] < 9) {
        ++digits[position];
        break;
      }
      digits[position] = 0;
      if (position == 0) digits.insert(digits.begin(), 1);  // 9999999 carried to 10000000
    }
  }
  while (digits.size() > 1 && digits.back() == 0) {
    digits.pop_back();
    ++value.exponent;
  }
  return value;
}

void appendDigits(Text& text, const std::vector<std::uint8_t>& digits, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) text += static_cast<char>('0' + digits[i]);
}

void appendFixed(Text& text, const Decimal& value) {
  const int n = static_cast<int>(value.digits.size());
  const int k = value.exponent;
  if (n + k <= 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-(n + k)), '0');
    appendDigits(text, value.digits, 0, value.digits.size());
  } else if (k >= 0) {
    appendDigits(text, value.digits, 0, value.digits.size());
    text.append(static_cast<std::size_t>(k), '0');
  } else {
    const auto pointAt = static_cast<std::size_t>(n + k);
    appendDigits(text, value.digits, 0, pointAt);
    text += '.';
    appendDigits(text, value.digits, pointAt, value.digits.size());
  }
}

void appendExponentForm(Text& text, const Decimal& value) {
  appendDigits(text, value.digits, 0, 1);
  if (value.digits.size() > 1) {
    text += '.';
    appendDigits(text, value.digits, 1, value.digits.size());
  }
  const int exponent = static_cast<int>(value.digits.size()) + value.exponent - 1;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
}

// A whole number of up to 7 digits is its own digits; margins nearly always
// are one. Below 10^7 the conversion to an integer is exact, and whole
// numbers are the values it leaves unchanged (std::floor would bring in the
// maths library for this one test).
bool appendWholeNumber(Text& text, float magnitude) {
  if (!(magnitude < 1e7f)) return false;
  const auto whole = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) return false;
  char digits[8];
  int count = 0;
  for (auto rest = whole; count == 0 || rest > 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  while (count > 0) text += digits[--count];
  return true;
}

}  // namespace

// The value is finite: the settings reader refuses what a single cannot hold.
Text numberText(float value) {
  Text text(1, std::signbit(value) && value != 0.0f ? '-' : ' ');
  if (appendWholeNumber(text, std::abs(value))) {
    text += ' ';
    return text;
  }
  const Decimal rounded = roundedToSignificant(exactDecimal(std::abs(value)));
  const int n = static_cast<int>(rounded.digits.size());
  if (rounded.exponent >= -significantDigits && n + rounded.exponent <= significantDigits) {
    appendFixed(text, rounded);
  } else {
    appendExponentForm(text, rounded);
  }
  text += ' ';
  return text;
}

}  // namespace quimbrel
