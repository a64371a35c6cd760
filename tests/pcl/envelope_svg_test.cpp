// The envelope picture: well-formed XML with each address line in its own
// text element, where the job's commands put it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/job_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xml_checker.h"
#include "pcl/envelope_svg.h"
#include "pcl/job_parser.h"

namespace quimbrel::testing {
namespace {

std::string pictureOf(const EnvelopeJob& job) {
  const auto jobs = virtual_printer::parseJobs(jobBytes(job));
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.empty() ? std::string() : virtual_printer::envelopeSvg(jobs.front());
}

std::vector<XmlElement> elementsNamed(const std::vector<XmlElement>& elements, const std::string& name) {
  std::vector<XmlElement> named;
  for (const XmlElement& element : elements) {
    if (element.name == name) named.push_back(element);
  }
  return named;
}

std::vector<XmlElement> textsOf(const std::string& svg) { return elementsNamed(parseXml(svg), "text"); }

TEST(EnvelopeSvg, IsALandscapeNumberTenEnvelope) {
  const auto elements = parseXml(pictureOf({.lines = sampleAddress}));
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "svg");
  EXPECT_EQ(elements[0].attributes.at("width"), "9.5in");
  EXPECT_EQ(elements[0].attributes.at("height"), "4.125in");
  EXPECT_EQ(elements[0].attributes.at("xmlns"), "http://www.w3.org/2000/svg");
}

TEST(EnvelopeSvg, HoldsTheFiveLinesEveryCharacterEscaped) {
  // 01 is a smiley, 9B the cent sign, 0D a note and 00 a blank among the
  // code page 437 glyphs; none may appear as a raw control character.
  const std::array<std::string, 5> lines = {"Ada & Bo <Example>", "\"Quoted\" 'Street'", bytes({'a', 0x01, 0x9B, 0x0D, 0x00, 'z'}),
                                            "", "   indented   "};
  const auto texts = textsOf(pictureOf({.lines = lines}));
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, "Ada & Bo <Example>");
  EXPECT_EQ(texts[1].text, "\"Quoted\" 'Street'");
  EXPECT_EQ(texts[2].text, "a\u263A\u00A2\u266A z");
  EXPECT_EQ(texts[3].text, "");
  EXPECT_EQ(texts[4].text, "   indented   ");
}

TEST(EnvelopeSvg, PlacesLinesSixToTheInchBelowEveryLineEndAndAtTheMarginColumn) {
  struct PlacementCase {
    const char* name;
    EnvelopeJob job;
    std::string firstX;
    std::string firstY;  // the other lines follow 1/6 inch apart
  };
  // Units are 1/100 inch: three command lines, the empty lines and the
  // margin command's own line come before the address.
  const PlacementCase cases[] = {
      {"three empty lines, margin 10", {.emptyLines = 3, .marginText = marginTen, .lines = sampleAddress}, "100.00",
       "133.33"},
      {"no empty lines, margin 0", {.emptyLines = 0, .marginText = marginZero, .lines = sampleAddress}, "0.00", "83.33"},
      {"negative margin, left of the page edge", {.emptyLines = 1, .marginText = marginMinusFour, .lines = sampleAddress},
       "-40.00", "100.00"},
      {"a fractional margin", {.emptyLines = 3, .marginText = marginMinusQuarter, .lines = sampleAddress}, "-2.50",
       "133.33"},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = textsOf(pictureOf(c.job));
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].attributes.at("x"), c.firstX);
    EXPECT_EQ(texts[0].attributes.at("y"), c.firstY);
    const double first = std::stod(c.firstY);
    for (std::size_t i = 1; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].attributes.at("x"), c.firstX);
      EXPECT_NEAR(std::stod(texts[i].attributes.at("y")) - first, i * 100.0 / 6, 0.01);
    }
  }
}

TEST(EnvelopeSvg, PutsTheRestOfABrokenLineOnTheNextLine) {
  const std::string longLine = std::string(80, 'A') + "BB";
  const auto texts =
      textsOf(pictureOf({.lines = {"Ada Example", brokenAtColumn80(longLine), "Springfield", "", ""}}));
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[1].text, std::string(80, 'A'));
  EXPECT_EQ(texts[2].text, "BB");
  EXPECT_EQ(texts[2].attributes.at("y"), "166.67");
  EXPECT_EQ(texts[3].text, "Springfield");
  EXPECT_EQ(texts[3].attributes.at("y"), "183.33");
}

TEST(EnvelopeSvg, DrawsCgTimesInASerifFamilyAndCourierInMonospace) {
  for (const bool proportional : {true, false}) {
    SCOPED_TRACE(proportional ? "proportional" : "fixed");
    const auto groups = elementsNamed(parseXml(pictureOf({.proportional = proportional, .lines = sampleAddress})), "g");
    ASSERT_EQ(groups.size(), 1u);
    const std::string family = groups[0].attributes.at("font-family");
    EXPECT_EQ(family.find("monospace") != std::string::npos, !proportional) << family;
    EXPECT_EQ(family.find("serif") != std::string::npos, proportional) << family;
    EXPECT_EQ(groups[0].attributes.at("xml:space"), "preserve");
  }
}

// The same pictures through a full XML parser, where one is installed.
TEST(EnvelopeSvg, PassesXmllint) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const TempDir dir;
  const std::string path = dir.path() + "/envelope.svg";
  std::ofstream(path, std::ios::binary) << pictureOf(
      {.lines = {"Ada & Bo <Example>", bytes({0x01, 0x00, 0x1B, 0xFF}), "'\"", "", brokenAtColumn80(std::string(90, 'x'))}});
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

}  // namespace
}  // namespace quimbrel::testing
