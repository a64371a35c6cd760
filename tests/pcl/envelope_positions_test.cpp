// Where the printed text lands: a table of jobs and the position of the
// first address line, as a PCL 5 printer puts it, read back from the PDF
// through pdftotext and from the SVG picture parsed as XML.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "pcl/envelope_drawing.h"
#include "pcl/job_parser.h"
#include "pcl/page_layout.h"
#include "tests/support/job_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/xml_checker.h"

namespace quimbrel::testing {
namespace {

constexpr double positionTolerance = 0.5;
// The last glyph's box ends where the stand-in's own advance takes it.
constexpr double widthTolerance = 0.005;

// Advance widths of CG Times as a PCL 5 printer sets them at 12 pt, in
// 1/300 inch dots.
double cgTimesWidth(const std::string& text) {
  static const std::map<char, int> dots = {{' ', 15}, {'A', 36}, {'E', 31}, {'a', 22}, {'d', 25},
                                           {'e', 22}, {'l', 14}, {'m', 39}, {'p', 25}, {'x', 25}};
  double width = 0;
  for (const char c : text) width += dots.at(c) * 0.24;
  return width;
}

// Courier at 10 characters an inch.
double courierWidth(const std::string& text) { return static_cast<double>(text.size()) * 7.2; }

std::string withLineEndsBeforeOrientation(std::string job, int count) {
  std::string lineEnds;
  for (int i = 0; i < count; ++i) lineEnds += lineEnd;
  return job.insert(job.find(landscape), lineEnds);
}

const std::string address = "Ada Example";
const std::array<std::string, 5> plainAddress = {address, "1 Main Street", "Springfield", "", ""};
const std::string longLine = [] {
  std::string line;
  for (int i = 0; i < 255; ++i) line += static_cast<char>('a' + i % 26);
  return line;
}();

struct PrintedText {
  std::string firstWord;
  double x;
  double baseline;
};

struct PositionCase {
  const char* name;
  std::string job;
  PrintedText line1;
  double line1Width = 0;               // checked when not 0
  std::vector<PrintedText> more = {};  // other lines the job prints
};

std::vector<PositionCase> positionCases() {
  const auto job = [](bool proportional, int emptyLines, const std::string& margin) {
    return jobBytes(
        {.proportional = proportional, .emptyLines = emptyLines, .marginText = margin, .lines = plainAddress});
  };
  const std::string marginThirty = bytes({0x20, 0x33, 0x30, 0x20});
  const std::string marginTwoAndAHalf = bytes({0x20, 0x32, 0x2E, 0x35, 0x20});
  const std::string marginTenMillion = bytes({0x20, 0x31, 0x45, 0x2B, 0x30, 0x37, 0x20});
  return {
      // The figures measured on a PCL 5 interpreter.
      {"PROPORTIONAL, 3, 10", job(true, 3, marginTen), {"Ada", 50.4, 105}, cgTimesWidth(address)},
      {"COURIER, 0, 0", job(false, 0, marginZero), {"Ada", 14.4, 69}, courierWidth(address)},
      {"COURIER, 3, 10, first line 255 characters",
       jobBytes({.proportional = false, .emptyLines = 3, .lines = {brokenAtColumn80(longLine), "1 Main Street"}}),
       {longLine.substr(0, 80), 86.4, 105},
       courierWidth(longLine.substr(0, 80)),
       // The sender broke the line at 80 columns; the printer adds nothing.
       {{longLine.substr(80, 80), 86.4, 117},
        {longLine.substr(160, 80), 86.4, 129},
        {longLine.substr(240), 86.4, 141},
        {"1", 86.4, 153}}},
      // The orientation command puts the cursor back at the top.
      {"line ends before the orientation do not count",
       withLineEndsBeforeOrientation(job(false, 0, marginZero), 4),
       {"Ada", 14.4, 69}},
      // 12 pt for every line end after it.
      {"one empty line", job(false, 1, marginZero), {"Ada", 14.4, 81}, 0, {{"1", 14.4, 93}}},
      {"twelve empty lines", job(true, 12, marginTen), {"Ada", 50.4, 213}, 0, {{"Springfield", 50.4, 237}}},
      // Columns of the font in force.
      {"Courier, margin 30", job(false, 3, marginThirty), {"Ada", 230.4, 105}, courierWidth(address)},
      {"CG Times, margin 30", job(true, 3, marginThirty), {"Ada", 122.4, 105}, cgTimesWidth(address)},
      // The sign dropped, the fraction cut.
      {"Courier, margin -4", job(false, 3, marginMinusFour), {"Ada", 43.2, 105}},
      {"CG Times, margin -4", job(true, 3, marginMinusFour), {"Ada", 28.8, 105}},
      {"Courier, margin 2.5", job(false, 3, marginTwoAndAHalf), {"Ada", 28.8, 105}},
      {"CG Times, margin 2.5", job(true, 3, marginTwoAndAHalf), {"Ada", 21.6, 105}},
      {"Courier, margin -0.25", job(false, 3, marginMinusQuarter), {"Ada", 14.4, 105}},
      // An exponent's E ends the command; the rest prints on the margin's line.
      {"Courier, margin 1E+07", job(false, 0, marginTenMillion), {"Ada", 14.4, 69}, 0, {{"+07", 14.4, 57}}},
      {"CG Times, margin 1.234568E+07", job(true, 3, marginExponent), {"Ada", 14.4, 105}, 0, {{"+", 14.4, 93}}},
  };
}

std::vector<pcl::EnvelopePage> envelopesOf(const std::string& bytes) {
  const auto jobs = pcl::parseJobs(bytes);
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.empty() ? std::vector<pcl::EnvelopePage>{} : pcl::layOutJob(jobs.front()).envelopes;
}

void expectInPdf(const PdfPage& page, const PrintedText& expected, double width) {
  SCOPED_TRACE(expected.firstWord);
  const PdfWord* found = nullptr;
  for (const PdfWord& word : page.words) {
    if (word.text == expected.firstWord && std::abs(word.baseline - expected.baseline) < 6) found = &word;
  }
  ASSERT_NE(found, nullptr) << "no word " << expected.firstWord << " near baseline " << expected.baseline;
  EXPECT_NEAR(found->xMin, expected.x, positionTolerance);
  EXPECT_NEAR(found->baseline, expected.baseline, positionTolerance);
  const std::vector<PdfWord> line = wordsOnBaseline(page, found->baseline);
  EXPECT_NEAR(line.front().xMin, expected.x, positionTolerance) << "the word is not the first of its line";
  if (width > 0) {
    EXPECT_NEAR(line.back().xMax - line.front().xMin, width, width * widthTolerance);
  }
}

TEST(EnvelopePositions, ThePdfHasTheTextWhereAPcl5PrinterPutsIt) {
  for (const PositionCase& c : positionCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<PdfPage> pages = pdfText(pcl::envelopesPdf(envelopesOf(c.job)));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 684);
    EXPECT_EQ(pages[0].height, 297);
    expectInPdf(pages[0], c.line1, c.line1Width);
    for (const PrintedText& text : c.more) expectInPdf(pages[0], text, 0);
  }
}

// The glyphs of the picture by baseline: the x of each, left to right.
std::map<double, std::vector<double>> glyphLines(const std::string& svg) {
  std::map<double, std::vector<double>> lines;
  for (const XmlElement& element : parseXml(svg)) {
    if (element.name == "use")
      lines[std::stod(element.attributes.at("y"))].push_back(std::stod(element.attributes.at("x")));
  }
  return lines;
}

TEST(EnvelopePositions, TheSvgPictureHasTheTextWhereAPcl5PrinterPutsIt) {
  for (const PositionCase& c : positionCases()) {
    SCOPED_TRACE(c.name);
    const auto envelopes = envelopesOf(c.job);
    ASSERT_EQ(envelopes.size(), 1u);
    const auto lines = glyphLines(pcl::envelopeSvg(envelopes[0]));
    std::vector<PrintedText> expected = c.more;
    expected.push_back(c.line1);
    for (const PrintedText& text : expected) {
      SCOPED_TRACE(text.firstWord);
      const auto line = lines.lower_bound(text.baseline - positionTolerance);
      ASSERT_NE(line, lines.end());
      EXPECT_NEAR(line->first, text.baseline, positionTolerance);
      EXPECT_NEAR(line->second.front(), text.x, positionTolerance);
    }
  }
}

}  // namespace
}  // namespace quimbrel::testing
