#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "print/print_job.h"

namespace quimbrel {
namespace {

struct NumberCase {
  float value;
  const char* text;
};

class NumberTextTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTable, GivesTheExactText) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(JobTable, NumberTextTable,
                         ::testing::Values(NumberCase{30.0f, " 30 "}, NumberCase{2.5f, " 2.5 "},
                                           NumberCase{0.0f, " 0 "}, NumberCase{-4.0f, "-4 "},
                                           NumberCase{-0.25f, "-.25 "}, NumberCase{0.5f, " .5 "},
                                           NumberCase{1234567.0f, " 1234567 "}, NumberCase{10000000.0f, " 1E+07 "},
                                           NumberCase{12345678.0f, " 1.234568E+07 "},
                                           NumberCase{0.0000001f, " .0000001 "}, NumberCase{0.00000015f, " 1.5E-07 "}));

INSTANTIATE_TEST_SUITE_P(RoundingEdges, NumberTextTable,
                         ::testing::Values(
                             // Exact halves at the 7th digit go away from zero, even digit or odd.
                             NumberCase{1234567.5f, " 1234568 "}, NumberCase{1234568.5f, " 1234569 "},
                             NumberCase{-1234568.5f, "-1234569 "}, NumberCase{12345665.0f, " 1.234567E+07 "},
                             // Carries through every digit into an eighth.
                             NumberCase{std::bit_cast<float>(0x0A4FB11Eu), " 1E-32 "},  // 9.99999950...E-33
                             NumberCase{std::bit_cast<float>(0x1AF1C900u), " 1E-22 "},  // 9.99999968...E-23
                             NumberCase{99999992.0f, " 9.999999E+07 "}, NumberCase{1e-8f, " 1E-08 "},
                             NumberCase{16777216.0f, " 1.677722E+07 "},
                             // Floats just off a short decimal still print it.
                             NumberCase{0.1f, " .1 "}, NumberCase{123.456f, " 123.456 "},
                             NumberCase{0.0000011f, " .0000011 "}, NumberCase{-0.0f, " 0 "}));

INSTANTIATE_TEST_SUITE_P(FixedOrExponentForm, NumberTextTable,
                         ::testing::Values(NumberCase{9999999.0f, " 9999999 "}, NumberCase{1100000.0f, " 1100000 "},
                                           NumberCase{100.0f, " 100 "}, NumberCase{0.1234567f, " .1234567 "},
                                           NumberCase{0.01234567f, " 1.234567E-02 "},
                                           NumberCase{0.00000011f, " 1.1E-07 "}, NumberCase{0.000001f, " .000001 "},
                                           NumberCase{0.05f, " .05 "}, NumberCase{1e-10f, " 1E-10 "},
                                           NumberCase{-12345678.0f, "-1.234568E+07 "}));

INSTANTIATE_TEST_SUITE_P(Extremes, NumberTextTable,
                         ::testing::Values(NumberCase{FLT_MAX, " 3.402823E+38 "},
                                           NumberCase{-FLT_MAX, "-3.402823E+38 "},
                                           NumberCase{FLT_MIN, " 1.175494E-38 "},
                                           NumberCase{FLT_TRUE_MIN, " 1.401298E-45 "},
                                           NumberCase{std::bit_cast<float>(0x007FFFFFu), " 1.175494E-38 "},
                                           NumberCase{std::bit_cast<float>(0x00000003u), " 4.203895E-45 "}));

// The reference: glibc prints the exact decimal expansion of a double for
// any precision, and a float converts to double exactly; the rounding to 7
// digits is then done on that digit string.
struct Rounded {
  std::string digits;  // no trailing zeros; "0" for zero
  int exponent;        // value = digits x 10^exponent
};

Rounded referenceRounding(float value) {
  if (value == 0.0f) return {"0", 0};
  constexpr int precision = 150;  // a float has at most 112 significant digits
  char buffer[precision + 16];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision, std::fabs(static_cast<double>(value)));
  const std::string text = buffer;
  const std::string all = text.substr(0, 1) + text.substr(2, precision);
  EXPECT_EQ(all.find_first_not_of('0', 113), std::string::npos) << "expansion not exact for " << value;
  const int power = std::atoi(text.c_str() + text.find('e') + 1);

  std::string kept = all.substr(0, 7);
  int exponent = power - 6;
  if (all[7] >= '5') {
    int i = 6;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      kept = "1" + kept.substr(0, 6);
      ++exponent;
    }
  }
  while (kept.size() > 1 && kept.back() == '0') {
    kept.pop_back();
    ++exponent;
  }
  return {kept, exponent};
}

struct ParsedText {
  bool negative;
  Rounded value;
  bool exponentForm;
};

// Reads a number text back, accepting only the shapes the job may send: no
// leading zero before the point, no trailing zero after it, two exponent
// digits, one blank (or a minus) before and one blank after.
std::optional<ParsedText> parseNumberText(const std::string& text) {
  static const std::regex fixed(R"(([ -])(0|[1-9][0-9]*|[1-9][0-9]*\.[0-9]*[1-9]|\.[0-9]*[1-9]) )");
  static const std::regex exponential(R"(([ -])([1-9])(?:\.([0-9]*[1-9]))?E([+-][0-9]{2}) )");
  std::smatch m;
  if (std::regex_match(text, m, exponential)) {
    const std::string digits = m[2].str() + m[3].str();
    const int power = std::stoi(m[4].str());
    return ParsedText{m[1] == "-", {digits, power - static_cast<int>(digits.size()) + 1}, true};
  }
  if (!std::regex_match(text, m, fixed)) return std::nullopt;
  const std::string body = m[2].str();
  const std::size_t point = body.find('.');
  std::string digits = body;
  int exponent = 0;
  if (point != std::string::npos) {
    digits.erase(point, 1);
    exponent = -static_cast<int>(body.size() - point - 1);
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  return ParsedText{m[1] == "-", {digits, exponent}, false};
}

void expectMatchesReference(float value) {
  const std::string text = numberText(value);
  const std::optional<ParsedText> parsed = parseNumberText(text);
  ASSERT_TRUE(parsed) << "malformed text \"" << text << "\" for " << value;
  const Rounded expected = referenceRounding(value);
  EXPECT_EQ(parsed->value.digits, expected.digits) << text << " for " << value;
  EXPECT_EQ(parsed->value.exponent, expected.exponent) << text << " for " << value;
  EXPECT_EQ(parsed->negative, value < 0.0f) << text;
  const int n = static_cast<int>(expected.digits.size());
  const bool fixedForm = expected.exponent >= -7 && n + expected.exponent <= 7;
  EXPECT_EQ(parsed->exponentForm, !fixedForm) << text << " for " << value;
}

float randomFinite(std::mt19937& random) {
  for (;;) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) return value;
  }
}

TEST(NumberText, AgreesWithTheExactReferenceOnRandomFloats) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 20000; ++i) expectMatchesReference(randomFinite(random));
}

TEST(NumberText, AgreesWithTheExactReferenceOnDenormals) {
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t sign = (random() & 1u) << 31;
    expectMatchesReference(std::bit_cast<float>(sign | (static_cast<std::uint32_t>(random()) & 0x7FFFFFu)));
  }
}

// Exact halves at the 7th digit exist only for whole numbers and halves
// between 10^6 and 10^8; every one of a stretch of them is checked, and the
// neighbours of powers of ten, where the form and the digit count change.
TEST(NumberText, AgreesWithTheExactReferenceAtHalvesAndBoundaries) {
  for (int halves = 0; halves < 400; ++halves) expectMatchesReference(1000000.0f + 0.5f * static_cast<float>(halves));
  for (int n = 16777000; n < 16778000; ++n) expectMatchesReference(static_cast<float>(n));
  for (int power = -45; power <= 38; ++power) {
    const float decade = std::pow(10.0f, static_cast<float>(power));
    float below = decade;
    float above = decade;
    for (int step = 0; step < 20; ++step) {
      expectMatchesReference(below);
      expectMatchesReference(-above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }
  for (const float value : {FLT_MAX, FLT_MIN, FLT_TRUE_MIN, std::nextafter(FLT_MIN, 0.0f), -0.0f, 0.0f}) {
    expectMatchesReference(value);
  }
}

}  // namespace
}  // namespace quimbrel
