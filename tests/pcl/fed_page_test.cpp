// The pages a print system is sent: the envelope as the printer is fed
// it, portrait, its text turned as a PCL 5 printer turns a landscape job,
// as a PDF and as PWG raster in each colour space, on every envelope
// medium. Each is decoded and its first line's ink set against the page
// as seen.

#include <gtest/gtest.h>

#include "pcl/envelope_drawing.h"
#include "pcl/pwg_raster.h"
#include "tests/support/job_bytes.h"
#include "tests/support/received_pages.h"

namespace quimbrel::testing {
namespace {

constexpr double placeTolerance = 0.02;  // inches: a dot or two of 300 dpi

void expectFedAsSeen(const InkPage& fed, const pcl::Medium& medium, const std::string& job) {
  EXPECT_NEAR(fed.sheetWidth, medium.shortEdgePoints / 72, 0.01);
  EXPECT_NEAR(fed.sheetLength, medium.longEdgePoints / 72, 0.01);
  const std::optional<EnvelopePlace> place = firstLineAsFed(fed);
  ASSERT_TRUE(place);
  const EnvelopePlace seen = firstLineOfPclJob(job, medium);
  EXPECT_NEAR(place->x, seen.x, placeTolerance);
  EXPECT_NEAR(place->y, seen.y, placeTolerance);
}

TEST(FedPage, ThePdfTurnsTheTextOntoThePortraitMediumOfEachEnvelope) {
  const std::string job = jobBytes({.emptyLines = 5, .lines = sampleAddress});
  for (const pcl::Medium& medium : pcl::envelopeMedia) {
    SCOPED_TRACE(medium.title);
    const std::vector<InkPage> pages = pdfPages(pcl::pdfOfJobOn(job, medium));
    ASSERT_EQ(pages.size(), 1u);
    expectFedAsSeen(pages[0], medium, job);
  }
}

TEST(FedPage, TheRasterIsTheFedPageInEveryColourSpaceAndResolution) {
  const std::string job = jobBytes({.proportional = false, .lines = sampleAddress});
  const struct {
    const char* colourSpace;
    int resolution;
  } rasters[] = {{"sgray_8", 300}, {"black_1", 300}, {"srgb_8", 300}, {"black_1", 600}, {"sgray_8", 150}};
  for (const auto& raster : rasters) {
    SCOPED_TRACE(std::string(raster.colourSpace) + " " + std::to_string(raster.resolution));
    const std::vector<InkPage> pages = pwgRasterPages(
        pcl::pwgRaster(pcl::envelopesOfJob(job, pcl::com10), pcl::com10, raster.resolution, raster.colourSpace));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].colourSpace, raster.colourSpace);
    EXPECT_EQ(pages[0].resolution, raster.resolution);
    EXPECT_EQ(pages[0].mediaName, "na_number-10_4.125x9.5in");
    expectFedAsSeen(pages[0], pcl::com10, job);
  }
}

TEST(FedPage, TwoEnvelopesOfOneJobAreTwoRasterPages) {
  const std::string two = jobBytes({.lines = sampleAddress}) + jobBytes({.emptyLines = 8, .lines = sampleAddress});
  const std::vector<InkPage> pages =
      pwgRasterPages(pcl::pwgRaster(pcl::envelopesOfJob(two, pcl::com10), pcl::com10, 300, "sgray_8"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_GT(firstLineAsFed(pages[1])->y, firstLineAsFed(pages[0])->y + 0.5);  // five lines further down
}

TEST(FedPage, ARasterOutsideWhatCanBeWrittenIsRefusedWithItsReason) {
  const std::vector<pcl::EnvelopePage> envelopes = pcl::envelopesOfJob(jobBytes({.lines = sampleAddress}), pcl::com10);
  EXPECT_THROW(pcl::pwgRaster(envelopes, pcl::com10, 300, "cmyk_8"), std::runtime_error);
  EXPECT_THROW(pcl::pwgRaster(envelopes, pcl::com10, 0, "sgray_8"), std::runtime_error);
  EXPECT_THROW(pcl::pwgRaster(envelopes, pcl::com10, 9600, "sgray_8"), std::runtime_error);
}

}  // namespace
}  // namespace quimbrel::testing
