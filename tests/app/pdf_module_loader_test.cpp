// The PDF module of the build tree loaded as the program loads it, against
// the job interpreter linked in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/pdf_module_loader.h"
#include "pcl/envelope_drawing.h"
#include "tests/support/job_bytes.h"
#include "tests/support/pdf_text.h"

namespace quimbrel::testing {
namespace {

TEST(PdfModule, MakesThePdfOfTheJobInterpreter) {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  ASSERT_NE(binaryDir, nullptr);
  const PdfOfJob pdfOfJob = pdfOfJobFromModule(std::string(binaryDir) + "/libquimbrel-pdf.so");
  const std::string job = jobBytes({.lines = sampleAddress});
  const std::vector<PdfPage> pages = pdfText(pdfOfJob(job));
  const std::vector<PdfPage> expected = pdfText(pcl::pdfOfJob(job));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].width, expected[0].width);
  EXPECT_EQ(pages[0].height, expected[0].height);
  ASSERT_EQ(pages[0].words.size(), expected[0].words.size());
  for (std::size_t i = 0; i < pages[0].words.size(); ++i) {
    EXPECT_EQ(pages[0].words[i].text, expected[0].words[i].text);
    EXPECT_EQ(pages[0].words[i].xMin, expected[0].words[i].xMin);
    EXPECT_EQ(pages[0].words[i].baseline, expected[0].words[i].baseline);
  }
  EXPECT_EQ(pdfOfJob(jobBytes({.lines = {"", "", "", "", ""}})), "");
}

TEST(PdfModule, AModuleThatCannotBeLoadedIsAFailureOfTheMaker) {
  const PdfOfJob pdfOfJob = pdfOfJobFromModule("/nonexistent/libquimbrel-pdf.so");
  EXPECT_THROW(pdfOfJob(jobBytes({.lines = sampleAddress})), std::runtime_error);
}

}  // namespace
}  // namespace quimbrel::testing
