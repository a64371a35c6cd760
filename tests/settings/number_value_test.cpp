#include "settings/number_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace quimbrel {
namespace {

constexpr Step anyStep = Step::ReadLeftMargin;

struct ValueCase {
  std::string bytes;
  float expected;
};

// Compared bit for bit, so that -0 and +0 differ.
const ValueCase valueCases[] = {
    // decimal syntax
    // clang-format off
    {"3.7", 3.7f}, {"-2", -2}, {"+5", 5}, {".5", 0.5f}, {"5.", 5}, {"1.2.3", 1.2f}, {"12abc", 12},
    {"1e3", 1000}, {"1E-3", 0.001f}, {"2.5D2", 250}, {"1d+2", 100}, {"1E3.5", 1000},
    {"5E", 5}, {"5e+", 5}, {"5D-", 5}, {"5E--3", 5},
    // no digits, and zeros, are +0
    {"", 0}, {"-", 0}, {".", 0}, {"abc", 0}, {"E5", 0}, {"-0", 0}, {"-0.0E5", 0}, {"-1E-50", 0},
    // blanks before and inside a decimal number
    {"\t\n 42", 42}, {"1\t0", 10}, {"1\n0", 10}, {"1 2", 12}, {"-\t5", -5}, {"1.\t5", 1.5f},
    {"1E\t2", 100}, {"1\r\n5", 15},
    // the ends of the single range
    {"3.4028235E38", FLT_MAX}, {"-3.4028235E38", -FLT_MAX}, {"1E-40", 1e-40f}, {"1E-46", 0},
    {"0E99999", 0}, {"1E-99999", 0},
    // clang-format on
    // integer digits past the 18th still scale the value
    {"123456789012345678901234", 1.23456789012345678e23f},
    {"1" + std::string(400, '0') + "E-400", 1},
    // leading zeros, however many, are no significant digits
    {std::string(40000, '0') + "1", 1},
    {"0." + std::string(300, '0') + "1E301", 1},
    // &H, &O and & alone
    // clang-format off
    {"&H0A", 10}, {"&h0a", 10}, {"  &H10", 16}, {"&H00000000000A", 10}, {"&HFFFF", -1},
    {"&HFFFF&", 65535}, {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
    {"&H7FFFFFFF", 2147483647.0f}, {"&H80000000", -2147483648.0f}, {"&H-1", -1}, {"&H-FFFF", -65535},
    {"&O17", 15}, {"&o-10", -8}, {"&17", 15}, {"&18", 1}, {"&-7", -7},
    {"&", 0}, {"&H", 0}, {"&H 5", 0}, {"&HG1", 0}, {"& H5", 0},
    // type marks that pass, or are not examined
    {"5!", 5}, {"5#", 5}, {"2.5!", 2.5f}, {"1E3#", 1000},
    {"5%", 5}, {"-32768%", -32768}, {"32767%", 32767}, {"-0%", 0}, {"5\t%", 5}, {"&HFFFF%", -1},
    {"&H8000%", -32768}, {"70000&", 70000}, {"-2147483648&", -2147483648.0f}, {"&HFFFFFFFF&", -1},
    {"5x%", 5}, {"1.5.%", 1.5f},
    // clang-format on
};

TEST(NumberValue, ReadsEachFormAsTheNearestSingle) {
  for (const ValueCase& c : valueCases) {
    SCOPED_TRACE("\"" + c.bytes.substr(0, 40) + "\"");
    EXPECT_EQ(std::bit_cast<std::uint32_t>(numberValue(c.bytes, anyStep)), std::bit_cast<std::uint32_t>(c.expected))
        << numberValue(c.bytes, anyStep) << " instead of " << c.expected;
  }
}

struct ErrorCase {
  std::string bytes;
  std::uint8_t code;
};

const ErrorCase errorCases[] = {
    {"1E39", code::overflow},
    {"-1E39", code::overflow},
    {"1E39!", code::overflow},
    {"3.4028236E38", code::overflow},
    {"1E309", code::overflow},
    {"1E99999", code::overflow},
    {"&H100000000", code::overflow},
    {"&O40000000000", code::overflow},
    // clang-format off
    {"5.0%", code::typeMismatch}, {"5E0%", code::typeMismatch}, {"1E%", code::typeMismatch},
    {"32768%", code::typeMismatch}, {"-32769%", code::typeMismatch}, {"%", code::typeMismatch},
    {"-%", code::typeMismatch}, {"5.5\t%", code::typeMismatch}, {"&H%", code::typeMismatch},
    // clang-format on
    {"&H10000%", code::typeMismatch},
    {"5.5&", code::typeMismatch},
    {"1E2&", code::typeMismatch},
    {"2147483648&", code::typeMismatch},
    {"-2147483649&", code::typeMismatch},
    {"&&", code::typeMismatch},
    // the type mark is examined before the rounding to single, after the
    // rounding to double
    {"1E39%", code::typeMismatch},
    {"1E400%", code::overflow},
};

TEST(NumberValue, RaisesOverflowAndTypeMismatchAtTheGivenStep) {
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE("\"" + c.bytes + "\"");
    try {
      numberValue(c.bytes, anyStep);
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code, c.code);
      EXPECT_EQ(error.step, anyStep);
    }
  }
}

TEST(ParseNumber, GivesTheDoubleValueAndTheByteATypeMarkWouldBe) {
  EXPECT_EQ(parseNumber("0.1", anyStep).value, 0.1);
  EXPECT_EQ(parseNumber("1E39", anyStep).value, 1e39);
  EXPECT_EQ(parseNumber("1.7976931348623157E308", anyStep).value, DBL_MAX);
  EXPECT_THROW(parseNumber("1.7976931348623159E308", anyStep), FatalError);

  const ParsedNumber decimal = parseNumber("12\t\n%", anyStep);
  EXPECT_EQ(decimal.mark, '%');
  EXPECT_TRUE(decimal.wholeInt16);
  const ParsedNumber hex = parseNumber("&H1F\t%", anyStep);
  EXPECT_EQ(hex.value, 31);
  EXPECT_EQ(hex.mark, '\t');
  const ParsedNumber wide = parseNumber("40000", anyStep);
  EXPECT_FALSE(wide.wholeInt16);
  EXPECT_TRUE(wide.wholeInt32);
  EXPECT_EQ(parseNumber("7", anyStep).mark, -1);
  EXPECT_EQ(parseNumber("5E", anyStep).mark, -1);
  EXPECT_FALSE(std::signbit(parseNumber("-0.0", anyStep).value));
}

// B = 1 + 2^-24 + 2^-53 = 1.00000005960464488641... lies midway between the
// doubles on either side of the single midpoint 1 + 2^-24. A text whose
// digits in use stay below B reads as 1 (the tie goes to even), one whose
// digits in use reach above B reads as the next single. The C library uses
// every digit, which shows that each text is near enough to B to tell.
TEST(NumberValue, UsesExactly18SignificantDigits) {
  const float above = std::nextafter(1.0f, 2.0f);
  struct DigitsCase {
    const char* text;
    float expected;
  };
  const DigitsCase cases[] = {
      {"1.000000059604644887", 1.0f},  // the 19th digit would reach above B
      {"0001.000000059604644887", 1.0f},    {"0.0001000000059604644887E4", 1.0f},
      {"1.00000005960464489", above},  // the 18th digit does reach above B
      {"0.000100000005960464489E4", above},
  };
  for (const DigitsCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<float>(std::strtod(c.text, nullptr)), above);
    EXPECT_EQ(numberValue(c.text, anyStep), c.expected);
  }
}

// The exponent stops growing at 32767, so this is 1E6 and not 1E38.
TEST(NumberValue, ExponentDigitsAccumulateUpTo32767) {
  const std::string tiny = "0." + std::string(32760, '0') + "1";
  EXPECT_EQ(numberValue(tiny + "E32799", anyStep), 1e6f);
  EXPECT_EQ(numberValue(tiny + "E32767", anyStep), 1e6f);
  EXPECT_EQ(numberValue(tiny + "E32766", anyStep), 1e5f);
}

// Random decimal texts of up to 17 significant digits across the single
// range, normal and denormal, against the C library's correctly rounded
// double rounded to single.
TEST(NumberValue, AgreesWithTheCLibraryOnRandomDecimals) {
  std::mt19937_64 random(20240611);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::string exponentLetters = "EeDd";
  for (int i = 0; i < 20000; ++i) {
    const int digitCount = pick(1, 17);
    const int pointAfter = pick(0, digitCount);
    std::string mantissa = pick(0, 1) ? "-" : "";
    for (int d = 0; d < digitCount; ++d) {
      if (d == pointAfter) mantissa += '.';
      mantissa += static_cast<char>('0' + (d == 0 ? pick(1, 9) : pick(0, 9)));
    }
    const int exponent = pick(-44, 37) - pointAfter + 1;
    const std::string text = mantissa + exponentLetters[pick(0, 3)] + std::to_string(exponent);
    const std::string cText = mantissa + "E" + std::to_string(exponent);
    const float expected = static_cast<float>(std::strtod(cText.c_str(), nullptr));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(numberValue(text, anyStep)), std::bit_cast<std::uint32_t>(expected)) << text;
  }
}

}  // namespace
}  // namespace quimbrel
