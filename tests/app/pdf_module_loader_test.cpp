// The drawing module of the build tree loaded as the program loads it,
// against the job interpreter linked in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/pdf_module_loader.h"
#include "pcl/envelope_drawing.h"
#include "pcl/pwg_raster.h"
#include "tests/support/job_bytes.h"
#include "tests/support/pdf_text.h"

namespace quimbrel::testing {
namespace {

DocumentOfJob buildTreeModule() {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  EXPECT_NE(binaryDir, nullptr);
  return documentMakerFromModule(std::string(binaryDir != nullptr ? binaryDir : ".") + "/libquimbrel-pdf.so");
}

const DocumentRequest pdfOnComTen{.format = DocumentFormat::Pdf, .medium = "na_number-10_4.125x9.5in"};

TEST(PdfModule, MakesThePdfOfTheJobInterpreter) {
  const DocumentOfJob documentOfJob = buildTreeModule();
  const std::string job = jobBytes({.lines = sampleAddress});
  const std::vector<PdfPage> pages = pdfText(documentOfJob(job, pdfOnComTen));
  const std::vector<PdfPage> expected = pdfText(pcl::pdfOfJob(job));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].width, expected[0].width);
  EXPECT_EQ(pages[0].height, expected[0].height);
  ASSERT_EQ(pages[0].words.size(), expected[0].words.size());
  for (std::size_t i = 0; i < pages[0].words.size(); ++i) {
    EXPECT_EQ(pages[0].words[i].text, expected[0].words[i].text);
    EXPECT_EQ(pages[0].words[i].xMin, expected[0].words[i].xMin);
    EXPECT_EQ(pages[0].words[i].yMin, expected[0].words[i].yMin);
  }
  EXPECT_EQ(documentOfJob(jobBytes({.lines = {"", "", "", "", ""}}), pdfOnComTen), "");
}

TEST(PdfModule, MakesTheRasterOfTheJobInterpreterOnTheMediumAsked) {
  const DocumentOfJob documentOfJob = buildTreeModule();
  const std::string job = jobBytes({.lines = sampleAddress});
  const DocumentRequest raster{
      .format = DocumentFormat::PwgRaster, .medium = "iso_dl_110x220mm", .resolution = 300, .colourSpace = "black_1"};
  EXPECT_EQ(documentOfJob(job, raster),
            pcl::pwgRaster(pcl::envelopesOfJob(job, *pcl::mediumNamed("dl")), *pcl::mediumNamed("dl"), 300, "black_1"));
  EXPECT_EQ(documentOfJob(jobBytes({.lines = {"", "", "", "", ""}}), raster), "");
}

// What the module cannot make comes back as a failure of the maker, in
// the module's words.
TEST(PdfModule, WhatCannotBeMadeIsAFailureOfTheMakerWithItsReason) {
  const std::string job = jobBytes({.lines = sampleAddress});
  const struct {
    const char* name;
    DocumentOfJob maker;
    DocumentRequest request;
    const char* reason;
  } cases[] = {
      {"no module", documentMakerFromModule("/nonexistent/libquimbrel-pdf.so"), pdfOnComTen,
       "cannot load the PDF module: /nonexistent/libquimbrel-pdf.so"},
      {"no such medium",
       buildTreeModule(),
       {.format = DocumentFormat::Pdf, .medium = "na_letter_8.5x11in"},
       "no envelope medium na_letter_8.5x11in"},
      {"no such colour space",
       buildTreeModule(),
       {.format = DocumentFormat::PwgRaster,
        .medium = "na_number-10_4.125x9.5in",
        .resolution = 300,
        .colourSpace = "cmyk_8"},
       "no raster colour space cmyk_8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.maker(job, c.request);
      ADD_FAILURE() << "made";
    } catch (const std::runtime_error& failure) {
      EXPECT_TRUE(std::string(failure.what()).starts_with(c.reason)) << failure.what();
    }
  }
}

}  // namespace
}  // namespace quimbrel::testing
