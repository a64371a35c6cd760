// The rules of a PCL 5 printer for the envelope job's page, as a table:
// the job's settings and one address line, and where that line lands (the
// envelope of the job it goes onto, x, baseline) and what of it prints.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pcl/glyph_text.h"
#include "pcl/job_parser.h"
#include "pcl/page_layout.h"
#include "tests/support/job_bytes.h"

namespace quimbrel::testing {
namespace {

using pcl::SymbolSet;

const std::string marginText79 = bytes({0x20, 0x37, 0x39, 0x20});
const std::string marginText91 = bytes({0x20, 0x39, 0x31, 0x20});
const std::string marginText181 = bytes({0x20, 0x31, 0x38, 0x31, 0x20});
const std::string marginText200 = bytes({0x20, 0x32, 0x30, 0x30, 0x20});
const std::array<std::string, 5> fiveLines = {"Ada Example", "1 Main Street", "Springfield", "IL 62701", "USA"};
const std::array<std::string, 5> mainStreet = {"1 Main Street", "", "", "", ""};

struct Landing {
  int envelope;  // of the job, from 1
  double x;
  double baseline;
  std::string printed;  // the characters printed, as UTF-8
};

struct RuleCase {
  const char* name;
  bool proportional;
  int emptyLines;
  std::string marginText;
  std::array<std::string, 5> lines;
  std::size_t line;  // the line looked at, from 0
  Landing expected;
  const char* medium = "com10";
  SymbolSet symbolSet = SymbolSet::Pc8;
};

std::string printedOf(const pcl::PlacedText& text) {
  std::string printed;
  for (std::size_t i = 0; i < text.bytesPrinted; ++i) {
    if (text.characters[i] != 0) printed += pcl::utf8Of(text.characters[i]);
  }
  return printed;
}

// Where the line with these bytes landed; envelope 0 when nowhere.
Landing landingOf(const pcl::JobLayout& layout, const std::string& line) {
  for (std::size_t e = 0; e < layout.envelopes.size(); ++e) {
    for (const pcl::PlacedText& text : layout.envelopes[e].texts) {
      if (text.bytes == line) return {static_cast<int>(e + 1), text.x, text.baseline, printedOf(text)};
    }
  }
  return {0, 0, 0, ""};
}

pcl::JobLayout layoutOf(const std::string& bytes, const char* medium = "com10", SymbolSet set = SymbolSet::Pc8) {
  const std::vector<pcl::Job> jobs = pcl::parseJobs(bytes);
  EXPECT_EQ(jobs.size(), 1u);
  return pcl::layOutJob(jobs.at(0), *pcl::mediumNamed(medium), set);
}

TEST(PrinterRules, PutEachLineWhereAPcl5PrinterDoes) {
  const RuleCase cases[] = {
      // The printable right edge, 14.4 pt in from the paper's: 12 columns of 7.2 pt fit from 583.2 pt.
      {"Courier, margin 79", false, 3, marginText79, mainStreet, 0, {1, 583.2, 105, "1 Main Stree"}},
      {"Courier, margin 79, on DL", false, 3, marginText79, mainStreet, 0, {1, 582.96, 105, "1 M"}, "dl"},
      // A margin at or past the right margin is ignored.
      {"Courier, margin 91", false, 3, marginText91, mainStreet, 0, {1, 14.4, 105, "1 Main Street"}},
      {"Courier, margin 200", false, 3, marginText200, mainStreet, 0, {1, 14.4, 105, "1 Main Street"}},
      {"CG Times, margin 200", true, 3, marginText200, mainStreet, 0, {1, 14.4, 105, "1 Main Street"}},
      // clang-format off
      {"CG Times, margin 181, taken, and nothing fits after it", true, 3, marginText181, mainStreet, 0,
       // clang-format on
       {1, 666, 105, ""}},
      {"DL, margin 0", false, 0, marginZero, mainStreet, 0, {1, 14.16, 69, "1 Main Street"}, "dl"},
      // The text length: 18 lines of 12 pt from 45 pt; a line feed past it skips to the next envelope.
      {"Courier, 15 empty lines, line 1", false, 15, marginZero, sampleAddress, 0, {1, 14.4, 249, "Ada Example"}},
      {"Courier, 15 empty lines, line 2", false, 15, marginZero, sampleAddress, 1, {2, 14.4, 45, "1 Main Street"}},
      {"Courier, 15 empty lines, line 3", false, 15, marginZero, sampleAddress, 2, {2, 14.4, 57, "Springfield"}},
      {"CG Times, 12 empty lines, line 4", true, 12, marginTen, fiveLines, 3, {1, 50.4, 249, "IL 62701"}},
      {"CG Times, 12 empty lines, line 5", true, 12, marginTen, fiveLines, 4, {2, 50.4, 45, "USA"}},
      {"Courier, 20 empty lines, line 1", false, 20, marginZero, fiveLines, 0, {2, 14.4, 93, "Ada Example"}},
      {"Courier, 20 empty lines, line 5", false, 20, marginZero, fiveLines, 4, {2, 14.4, 141, "USA"}},
      {"Courier, 30 empty lines, line 1", false, 30, marginZero, fiveLines, 0, {2, 14.4, 213, "Ada Example"}},
      {"Courier, 30 empty lines, line 5", false, 30, marginZero, fiveLines, 4, {3, 14.4, 45, "USA"}},
      // clang-format off
      {"Monarch, 14 empty lines: 17 lines", false, 14, marginZero, fiveLines, 1, {2, 14.4, 45, "1 Main Street"},
       "monarch"},
      // Byte 82: e acute in PC-8, nothing in Roman-8, where 80 to 9F print nothing.
      {"byte 82 in PC-8", true, 3, marginTen, {bytes({'C', 'a', 'f', 0x82, '!'})}, 0, {1, 50.4, 105, "Café!"}},
      {"byte 82 in Roman-8", true, 3, marginTen, {bytes({'C', 'a', 'f', 0x82, '!'})}, 0, {1, 50.4, 105, "Caf!"},
       "com10", SymbolSet::Roman8},
      {"byte C5 in Roman-8", true, 3, marginTen, {bytes({'C', 'a', 'f', 0xC5})}, 0, {1, 50.4, 105, "Café"}, "com10",
       // clang-format on
       SymbolSet::Roman8},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = jobBytes(
        {.proportional = c.proportional, .emptyLines = c.emptyLines, .marginText = c.marginText, .lines = c.lines});
    const Landing landed = landingOf(layoutOf(job, c.medium, c.symbolSet), c.lines[c.line]);
    EXPECT_EQ(landed.envelope, c.expected.envelope);
    EXPECT_NEAR(landed.x, c.expected.x, 1e-6);
    EXPECT_NEAR(landed.baseline, c.expected.baseline, 1e-6);
    EXPECT_EQ(landed.printed, c.expected.printed);
  }
}

TEST(PrinterRules, AJobWhoseEmptyLinesPassTheTextLengthFeedsABlankEnvelopeFirst) {
  const pcl::JobLayout layout = layoutOf(jobBytes({.proportional = false, .emptyLines = 20, .lines = fiveLines}));
  ASSERT_EQ(layout.envelopes.size(), 2u);
  EXPECT_TRUE(layout.envelopes[0].texts.empty());
  EXPECT_EQ(layout.envelopes[1].texts.size(), 5u);
  EXPECT_FALSE(layout.leftInPrinter);
}

// Positions of each glyph of a CG Times line, from the printer's advances in
// whole 1/300 inch dots: A 36, d 25, a 22, space 15, E 31, x 25, m 39, p 25,
// l 14, e 22.
TEST(PrinterRules, PlaceEachCgTimesGlyphByThePrintersAdvances) {
  const pcl::JobLayout layout = layoutOf(jobBytes({.lines = {"Ada Example"}}));
  ASSERT_EQ(layout.envelopes.size(), 1u);
  const pcl::PlacedText& text = layout.envelopes[0].texts.at(0);
  const std::vector<double> expected = {50.4, 59.04, 65.04, 70.32, 73.92, 81.36, 87.36, 92.64, 102.0, 108.0, 111.36};
  ASSERT_EQ(text.advances.size(), expected.size());
  double x = text.x;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(x, expected[i], 1e-9) << "glyph " << i;
    x += text.advances[i];
  }
  EXPECT_NEAR(text.width, 66.24, 1e-9);
  // The line with signs of code page 437 (n tilde A4, pound 9C, degree F8, one half AB).
  const std::string signs = bytes(
      {'S', 'e', 0xA4, 'o', 'r', ' ', 0x9C, '5', ',', ' ', '2', '0', 0xF8, 'C', ',', ' ', 0xAB, ' ', 'o', 'f', 'f'});
  const pcl::JobLayout signed_ = layoutOf(jobBytes({.lines = {signs}}));
  EXPECT_NEAR(signed_.envelopes.at(0).texts.at(0).width, 474 * 0.24, 1e-9);
  // Courier moves 7.2 pt whatever the character.
  const pcl::JobLayout courier = layoutOf(jobBytes({.proportional = false, .lines = {signs}}));
  EXPECT_NEAR(courier.envelopes.at(0).texts.at(0).width, signs.size() * 7.2, 1e-9);
}

}  // namespace
}  // namespace quimbrel::testing
