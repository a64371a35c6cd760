// The annotated listing of received jobs, checked as the text a reader sees.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/job_bytes.h"
#include "pcl/job_annotation.h"
#include "pcl/job_parser.h"

namespace quimbrel::testing {
namespace {

using virtual_printer::annotateJobs;
using virtual_printer::parseJobs;

std::string annotationOf(const std::string& stream) { return annotateJobs(parseJobs(stream)); }

struct AnnotationCase {
  const char* name;
  std::string stream;
  std::string expected;
};

TEST(JobAnnotation, ShowsEveryCommandAndLineOfAnEnvelopeJob) {
  const std::string longLine = std::string(80, 'A') + std::string(20, 'B');
  const std::string exactLine(80, 'C');
  const AnnotationCase cases[] = {
      {"proportional, CG Times",
       jobBytes({.proportional = true, .emptyLines = 3, .marginText = marginTen, .lines = sampleAddress}),
       "Job 1: 96 bytes\n"
       "  ESC (s1P              spacing: proportional\n"
       "  ESC (s4101T           typeface: CG Times (4101)\n"
       "  ESC &l1O              orientation: landscape\n"
       "  CR LF x3              3 empty lines\n"
       "  ESC &a 10 L           left margin: number text \" 10 \", value 10 columns\n"
       "                        address line 1: \"Ada Example\"\n"
       "                        address line 2: \"1 Main Street\"\n"
       "                        address line 3: \"Springfield\"\n"
       "                        address line 4: \"\"\n"
       "                        address line 5: \"\"\n"
       "  ESC &l0H              eject page\n"
       "  ESC E                 printer reset\n"},
      {"fixed, Courier, a negative margin",
       jobBytes({.proportional = false,
                 .emptyLines = 1,
                 .marginText = marginMinusFour,
                 .lines = {"Bo Sample", "Flat 2", "12 High Road", "Newtown", "NT1 2AB"}}),
       "Job 1: 94 bytes\n"
       "  ESC (s0P              spacing: fixed\n"
       "  ESC (s3T              typeface: Courier (3)\n"
       "  ESC &l1O              orientation: landscape\n"
       "  CR LF                 1 empty line\n"
       "  ESC &a-4 L            left margin: number text \"-4 \", value -4 columns\n"
       "                        address line 1: \"Bo Sample\"\n"
       "                        address line 2: \"Flat 2\"\n"
       "                        address line 3: \"12 High Road\"\n"
       "                        address line 4: \"Newtown\"\n"
       "                        address line 5: \"NT1 2AB\"\n"
       "  ESC &l0H              eject page\n"
       "  ESC E                 printer reset\n"},
      {"lines broken at column 80",
       jobBytes({.lines = {"Ada Example", "1 Main Street", brokenAtColumn80(longLine), brokenAtColumn80(exactLine),
                           "Springfield"}}),
       "Job 1: 280 bytes\n"
       "  ESC (s1P              spacing: proportional\n"
       "  ESC (s4101T           typeface: CG Times (4101)\n"
       "  ESC &l1O              orientation: landscape\n"
       "  CR LF x3              3 empty lines\n"
       "  ESC &a 10 L           left margin: number text \" 10 \", value 10 columns\n"
       "                        address line 1: \"Ada Example\"\n"
       "                        address line 2: \"1 Main Street\"\n"
       "                        address line 3: \"" + std::string(80, 'A') + "\"\n"
       "                        address line 3 (continued): \"" + std::string(20, 'B') + "\"\n"
       "                        address line 4: \"" + exactLine + "\"\n"
       "                        address line 4 (continued): \"\"\n"
       "                        address line 5: \"Springfield\"\n"
       "  ESC &l0H              eject page\n"
       "  ESC E                 printer reset\n"},
  };
  for (const AnnotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(annotationOf(c.stream), c.expected);
  }
}

TEST(JobAnnotation, ShowsEachMarginNumberTextWithItsValue) {
  struct MarginCase {
    std::string numberText;
    std::string shown;
  };
  const MarginCase cases[] = {
      {marginZero, "number text \" 0 \", value 0 columns"},
      {marginMinusQuarter, "number text \"-.25 \", value -0.25 columns"},
      {marginExponent, "number text \" 1.234568E+07 \", value 12345680 columns"},
      {bytes({0x20, 0x32, 0x2E, 0x35, 0x20}), "number text \" 2.5 \", value 2.5 columns"},
  };
  for (const MarginCase& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string annotation = annotationOf(jobBytes({.marginText = c.numberText, .lines = sampleAddress}));
    EXPECT_NE(annotation.find("left margin: " + c.shown + "\n"), std::string::npos) << annotation;
  }
}

TEST(JobAnnotation, ShowsTextBytesAsTheirGlyphsAndControlBytesEscaped) {
  // 9B is the cent sign, 81 u with diaeresis, E1 sharp s in code page 437.
  const std::string line = bytes({'1', 0x9B, ' ', 0x81, 0xE1, 0x01, '"', '\\', 0x7F, 0x1B, 'x'});
  const std::string annotation = annotationOf(jobBytes({.lines = {line, "", "", "", ""}}));
  EXPECT_NE(annotation.find("address line 1: \"1\u00A2 \u00FC\u00DF\\x01\\\"\\\\\\x7F\\x1Bx\"\n"), std::string::npos)
      << annotation;
}

TEST(JobAnnotation, ShowsUnknownValuesAndUnrecognisedBytesWithoutTrustingThem) {
  const std::string stream = bytes({0x1B, 0x28, 0x73, 0x32, 0x50}) + lineEnd +              // spacing 2
                             bytes({0x1B, 0x28, 0x73, 0x35, 0x54}) + lineEnd +              // typeface 5
                             bytes({0x1B, 0x26, 0x6C, 0x30, 0x4F}) + lineEnd +              // portrait
                             bytes({0x1B, 0x28, 0x73, 0x39, 0x58}) + lineEnd +              // no such command
                             leftMarginStart + "1 0" + leftMarginEnd + lineEnd +            // a blank inside
                             bytes({0x1B, 0x5B, 0x32, 0x4A, 0x07}) + lineEnd +              // a terminal's clear
                             bytes({0x1B, 0x26, 0x6C, 0x31, 0x48}) + lineEnd;               // paper source 1
  EXPECT_EQ(annotationOf(stream),
            "Job 1: 51 bytes, unfinished (no printer reset)\n"
            "  ESC (s2P              spacing: value 2 (unknown)\n"
            "  ESC (s5T              typeface: value 5 (unknown)\n"
            "  ESC &l0O              orientation: portrait\n"
            "                        unrecognised bytes: 1B 28 73 39 58\n"
            "                        unrecognised bytes: 1B 26 61 31 20 30 4C\n"
            "                        unrecognised bytes: 1B 5B 32 4A 07\n"
            "  ESC &l1H              paper source: value 1 (unknown)\n");
}

TEST(JobAnnotation, SplitsJobsAtThePrinterResetAndMarksAnUnfinishedOne) {
  const std::string first = jobBytes({.lines = sampleAddress});
  const std::string second = jobBytes({.proportional = false, .lines = {"Ada Example", "1 Main Street"}});
  // The printer failed during the second line of a third job.
  const std::string third = jobBytes({.lines = sampleAddress}).substr(0, 40 + 13 + 6);
  const std::string stream = first + second + third;

  const auto jobs = parseJobs(stream);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].bytes + jobs[1].bytes + jobs[2].bytes, stream);
  EXPECT_TRUE(jobs[0].finished);
  EXPECT_TRUE(jobs[1].finished);
  EXPECT_FALSE(jobs[2].finished);

  const std::string annotation = annotateJobs(jobs);
  EXPECT_NE(annotation.find("Job 1: 96 bytes\n"), std::string::npos);
  EXPECT_NE(annotation.find("\n\nJob 2: 82 bytes\n  ESC (s0P "), std::string::npos) << annotation;
  EXPECT_NE(annotation.find("\n\nJob 3: 59 bytes, unfinished (no printer reset)\n"), std::string::npos);
  EXPECT_TRUE(annotation.ends_with("address line 1: \"Ada Example\"\n"
                                   "                        address line 2: \"1 Main\" (no line end)\n"))
      << annotation;
}

TEST(JobAnnotation, SaysSoWhenNothingArrived) { EXPECT_EQ(annotationOf(""), "The printer received nothing.\n"); }

TEST(JobAnnotation, LeavesOutTheEmptyLinesWhenThereAreNone) {
  const std::string annotation = annotationOf(jobBytes({.emptyLines = 0, .lines = sampleAddress}));
  EXPECT_NE(annotation.find("orientation: landscape\n  ESC &a 10 L "), std::string::npos) << annotation;
  EXPECT_EQ(annotation.find("empty line"), std::string::npos);
}

}  // namespace
}  // namespace quimbrel::testing
