// The annotated listing of received jobs, checked as the text a reader
// sees: what the printer does with each command and where the text lands.

#include <gtest/gtest.h>

#include <string>

#include "pcl/job_annotation.h"
#include "pcl/job_parser.h"
#include "tests/support/job_bytes.h"

namespace quimbrel::testing {
namespace {

using pcl::annotateJobs;
using pcl::parseJobs;

std::string annotationOf(const std::string& stream) { return annotateJobs(parseJobs(stream)); }

struct AnnotationCase {
  const char* name;
  std::string stream;
  std::string expected;
};

TEST(JobAnnotation, SaysWhatThePrinterDoesWithEveryCommandAndWhereTheTextLands) {
  const AnnotationCase cases[] = {
      {"proportional, CG Times",
       jobBytes({.proportional = true, .emptyLines = 3, .marginText = marginTen, .lines = sampleAddress}),
       "Job 1: 96 bytes, 1 envelope\n"
       "  ESC (s1P              spacing proportional: CG Times 12 pt, columns of 3.6 pt\n"
       "  ESC (s4101T           typeface CG Times (4101)\n"
       "  ESC &l1O              landscape: the cursor goes back to the top, first baseline 45 pt, margin 0\n"
       "  CR LF x3              3 empty lines\n"
       "  ESC &a 10 L           left margin 10 columns = 36 pt in this font: x 50.4 pt\n"
       "                        \"Ada Example\" prints as text at x 50.4 pt, baseline 105 pt\n"
       "                        \"1 Main Street\" prints as text at x 50.4 pt, baseline 117 pt\n"
       "                        \"Springfield\" prints as text at x 50.4 pt, baseline 129 pt\n"
       "  CR LF x2              2 empty lines\n"
       "  ESC &l0H              ejects the page, envelope 1 fed\n"
       "  envelope 1 (COM-10): 3 lines, \"Ada Example\" to \"Springfield\"\n"
       "    first baseline 1.46 in (37 mm) from the top edge, last baseline 1.79 in (45.5 mm)\n"
       "    left edge of the text 0.7 in (17.8 mm) from the left edge, right edge of the longest line 1.63 in (41.4 mm)\n"
       "    reaches into the return-address corner (upper left)\n"
       "    leaves the area the post reads: its first line's top 2.79 in (70.9 mm) above the bottom edge, over 2 3/4 in\n"
       "  ESC E                 printer reset: back to Courier, margin 0\n"},
      {"fixed, Courier, a negative margin",
       jobBytes({.proportional = false,
                 .emptyLines = 1,
                 .marginText = marginMinusFour,
                 .lines = {"Bo Sample", "Flat 2", "12 High Road", "Newtown", "NT1 2AB"}}),
       "Job 1: 94 bytes, 1 envelope\n"
       "  ESC (s0P              spacing fixed: Courier 12 pt, 10 characters an inch, columns of 7.2 pt\n"
       "  ESC (s3T              typeface Courier (3)\n"
       "  ESC &l1O              landscape: the cursor goes back to the top, first baseline 45 pt, margin 0\n"
       "  CR LF                 1 empty line\n"
       "  ESC &a-4 L            left margin value -4: the printer takes 4; 4 columns = 28.8 pt in this font: x 43.2 pt\n"
       "                        \"Bo Sample\" prints as text at x 43.2 pt, baseline 81 pt\n"
       "                        \"Flat 2\" prints as text at x 43.2 pt, baseline 93 pt\n"
       "                        \"12 High Road\" prints as text at x 43.2 pt, baseline 105 pt\n"
       "                        \"Newtown\" prints as text at x 43.2 pt, baseline 117 pt\n"
       "                        \"NT1 2AB\" prints as text at x 43.2 pt, baseline 129 pt\n"
       "  ESC &l0H              ejects the page, envelope 1 fed\n"
       "  envelope 1 (COM-10): 5 lines, \"Bo Sample\" to \"NT1 2AB\"\n"
       "    first baseline 1.12 in (28.6 mm) from the top edge, last baseline 1.79 in (45.5 mm)\n"
       "    left edge of the text 0.6 in (15.2 mm) from the left edge, right edge of the longest line 1.8 in (45.7 mm)\n"
       "    reaches into the return-address corner (upper left)\n"
       "    leaves the area the post reads: its first line's top 3.12 in (79.4 mm) above the bottom edge, over 2 3/4 in\n"
       "  ESC E                 printer reset: back to Courier, margin 0\n"},
      {"a margin in exponent form",
       jobBytes({.proportional = false,
                 .emptyLines = 0,
                 .marginText = bytes({0x20, 0x31, 0x45, 0x2B, 0x30, 0x37, 0x20}),
                 .lines = {"Ada Example", "", "", "", ""}}),
       "Job 1: 66 bytes, 1 envelope\n"
       "  ESC (s0P              spacing fixed: Courier 12 pt, 10 characters an inch, columns of 7.2 pt\n"
       "  ESC (s3T              typeface Courier (3)\n"
       "  ESC &l1O              landscape: the cursor goes back to the top, first baseline 45 pt, margin 0\n"
       "  ESC &a 1E             no such command here: not understood, ignored\n"
       "                        \"+07 L\" prints as text at x 14.4 pt, baseline 57 pt\n"
       "                        \"Ada Example\" prints as text at x 14.4 pt, baseline 69 pt\n"
       "  CR LF x4              4 empty lines\n"
       "  ESC &l0H              ejects the page, envelope 1 fed\n"
       "  envelope 1 (COM-10): 2 lines, \"+07 L\" to \"Ada Example\"\n"
       "    first baseline 0.79 in (20.1 mm) from the top edge, last baseline 0.96 in (24.3 mm)\n"
       "    left edge of the text 0.2 in (5.1 mm) from the left edge, right edge of the longest line 1.3 in (33 mm)\n"
       "    reaches into the return-address corner (upper left)\n"
       "    leaves the area the post reads: its left edge 0.2 in (5.1 mm) from the left edge, under 1/2 in; its first "
       "line's top 3.46 in (87.8 mm) above the bottom edge, over 2 3/4 in\n"
       "  ESC E                 printer reset: back to Courier, margin 0\n"},
  };
  for (const AnnotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(annotationOf(c.stream), c.expected);
  }
}

TEST(JobAnnotation, SaysWhatValueOfTheMarginThePrinterTakes) {
  struct MarginCase {
    bool proportional;
    std::string numberText;
    std::string said;
  };
  const MarginCase cases[] = {
      {true, marginZero, "left margin 0 columns = 0 pt in this font: x 14.4 pt"},
      {false, marginTen, "left margin 10 columns = 72 pt in this font: x 86.4 pt"},
      {true, marginMinusFour, "left margin value -4: the printer takes 4; 4 columns = 14.4 pt in this font: x 28.8 pt"},
      {false, marginMinusQuarter,
       "left margin value -0.25: the printer takes 0; 0 columns = 0 pt in this font: x 14.4 pt"},
      {true, bytes({0x20, 0x32, 0x2E, 0x35, 0x20}),
       "left margin value 2.5: the printer takes 2; 2 columns = 7.2 pt in this font: x 21.6 pt"},
  };
  for (const MarginCase& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string annotation =
        annotationOf(jobBytes({.proportional = c.proportional, .marginText = c.numberText, .lines = sampleAddress}));
    EXPECT_NE(annotation.find(" " + c.said + "\n"), std::string::npos) << annotation;
  }
}

TEST(JobAnnotation, ShowsTextBytesAsTheSymbolSetsCharactersAndControlBytesAsNotUnderstood) {
  // 9B is the cent sign, 81 u with diaeresis, E1 sharp s in code page 437 (PC-8); in Roman-8 the first
  // two print nothing and E1 is A with tilde.
  const std::string line = bytes({'1', 0x9B, ' ', 0x81, 0xE1, '"', '\\', 0x7F, 0x01, 'x'});
  const std::vector<pcl::Job> jobs = parseJobs(jobBytes({.lines = {line, "", "", "", ""}}));
  const std::string pc8 = annotateJobs(jobs);
  EXPECT_NE(pc8.find("\"1\u00A2 \u00FC\u00DF\\\"\\\\\\x7F\" prints as text at x 50.4 pt, baseline 105 pt; symbol set "
                     "PC-8\n"
                     "                        control byte 01: not understood, ignored\n"
                     "                        \"x\" prints as text at x 91.2 pt, baseline 105 pt\n"),
            std::string::npos)
      << pc8;
  const std::string roman8 = annotateJobs(jobs, pcl::com10, pcl::SymbolSet::Roman8);
  EXPECT_NE(roman8.find("\"1\\x9B \\x81\u00C3\\\"\\\\\\x7F\" prints as text at x 50.4 pt, baseline 105 pt; symbol "
                        "set Roman-8, which prints nothing for 9B 81\n"
                        "                        control byte 01: not understood, ignored\n"
                        "                        \"x\" prints as text at x 78.24 pt, baseline 105 pt\n"),
            std::string::npos)
      << roman8;
}

TEST(JobAnnotation, ShowsEverythingThePrinterDoesNotUnderstand) {
  const std::string stream = bytes({0x1B, 0x28, 0x73, 0x32, 0x50}) + lineEnd +    // spacing 2
                             bytes({0x1B, 0x28, 0x73, 0x35, 0x54}) + lineEnd +    // typeface 5
                             bytes({0x1B, 0x26, 0x6C, 0x30, 0x4F}) + lineEnd +    // portrait
                             bytes({0x1B, 0x28, 0x73, 0x39, 0x58}) + lineEnd +    // no such command
                             leftMarginStart + "1 0" + leftMarginEnd + lineEnd +  // a blank inside
                             bytes({0x1B, 0x5B, 0x32, 0x4A, 0x07}) + lineEnd +    // a terminal's clear
                             bytes({0x1B, 0x26, 0x6C, 0x31, 0x48}) + lineEnd;     // paper source 1
  EXPECT_EQ(
      annotationOf(stream),
      "Job 1: 51 bytes, 1 envelope, unfinished (no printer reset)\n"
      "  ESC (s2P              spacing value 2: not understood, ignored; the font stays Courier 12 pt, 10 "
      "characters an inch\n"
      "  ESC (s5T              typeface value 5: not understood, ignored; the font stays Courier 12 pt, 10 "
      "characters an inch\n"
      "  ESC &l0O              orientation 0 (only landscape is modelled): the cursor goes back to the top, first "
      "baseline 45 pt, margin 0\n"
      "  ESC (s9X              no such command here: not understood, ignored\n"
      "  ESC                   escape sequence cut short (bytes 1B 26 61 31 20): not understood, ignored\n"
      "                        \"0L\" prints as text at x 14.4 pt, baseline 69 pt\n"
      "  ESC [                 escape sequence not understood, ignored\n"
      "                        \"2J\" prints as text at x 14.4 pt, baseline 81 pt\n"
      "                        control byte 07: not understood, ignored\n"
      "  ESC &l1H              paper source 1 (not modelled): ejects the page, envelope 1 fed\n"
      "  envelope 1 (COM-10): 2 lines, \"0L\" to \"2J\"\n"
      "    first baseline 0.96 in (24.3 mm) from the top edge, last baseline 1.12 in (28.6 mm)\n"
      "    left edge of the text 0.2 in (5.1 mm) from the left edge, right edge of the longest line 0.4 in (10.2 mm)\n"
      "    reaches into the return-address corner (upper left)\n"
      "    leaves the area the post reads: its left edge 0.2 in (5.1 mm) from the left edge, under 1/2 in; its first "
      "line's top 3.29 in (83.6 mm) above the bottom edge, over 2 3/4 in\n");
}

TEST(JobAnnotation, SaysWhereTheCursorGoesOnTheOtherControlBytes) {
  // A proportional backspace steps back over the last character printed.
  const std::string stream = proportionalSpacing + lineEnd + landscape + "AB\bC\rD\tE\nF";
  EXPECT_EQ(
      annotationOf(stream),
      "Job 1: 22 bytes, 1 envelope, unfinished (no printer reset)\n"
      "  ESC (s1P              spacing proportional: CG Times 12 pt, columns of 3.6 pt\n"
      "  ESC &l1O              landscape: the cursor goes back to the top, first baseline 45 pt, margin 0\n"
      "                        \"AB\" prints as text at x 14.4 pt, baseline 45 pt\n"
      "  BS                    backspace: back to x 23.04 pt\n"
      "                        \"C\" prints as text at x 23.04 pt, baseline 45 pt\n"
      "  CR                    carriage return: back to the left margin, x 14.4 pt\n"
      "                        \"D\" prints as text at x 14.4 pt, baseline 45 pt\n"
      "  HT                    tab: on to x 43.2 pt\n"
      "                        \"E\" prints as text at x 43.2 pt, baseline 45 pt\n"
      "  LF                    line feed: down one line, baseline 57 pt\n"
      "                        \"F\" prints as text at x 50.64 pt, baseline 57 pt (no line end)\n"
      "  envelope 1 is still in the printer: never ejected\n"
      "  envelope 1 (COM-10): 2 lines, \"AB\" to \"F\"\n"
      "    first baseline 0.62 in (15.9 mm) from the top edge, last baseline 0.79 in (20.1 mm)\n"
      "    left edge of the text 0.2 in (5.1 mm) from the left edge, right edge of the longest line 0.8 in (20.4 mm)\n"
      "    reaches into the return-address corner (upper left)\n"
      "    leaves the area the post reads: its left edge 0.2 in (5.1 mm) from the left edge, under 1/2 in; its first "
      "line's top 3.62 in (92.1 mm) above the bottom edge, over 2 3/4 in\n");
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
  EXPECT_NE(annotation.find("Job 1: 96 bytes, 1 envelope\n"), std::string::npos);
  EXPECT_NE(annotation.find("\n\nJob 2: 82 bytes, 1 envelope\n  ESC (s0P "), std::string::npos) << annotation;
  EXPECT_NE(annotation.find("\n\nJob 3: 59 bytes, 1 envelope, unfinished (no printer reset)\n"), std::string::npos);
  EXPECT_NE(annotation.find("\"Ada Example\" prints as text at x 50.4 pt, baseline 105 pt\n"
                            "                        \"1 Main\" prints as text at x 50.4 pt, baseline 117 pt "
                            "(no line end)\n"
                            "  envelope 1 is still in the printer: never ejected\n"
                            "  envelope 1 (COM-10): 2 lines, \"Ada Example\" to \"1 Main\"\n",
                            annotation.find("\nJob 3: ")),
            std::string::npos)
      << annotation;
}

TEST(JobAnnotation, SaysSoWhenNothingArrivedOrNothingPrinted) {
  EXPECT_EQ(annotationOf(""), "The printer received nothing.\n");
  const std::string blank = annotationOf(jobBytes({.lines = {"", "", "", "", ""}}));
  EXPECT_TRUE(blank.starts_with("Job 1: 61 bytes, 0 envelopes\n")) << blank;
  EXPECT_NE(blank.find("  ESC &l0H              nothing on the page, no envelope fed\n"), std::string::npos) << blank;
}

}  // namespace
}  // namespace quimbrel::testing
