// The envelope drawn: the picture shows the outline, the corners of the
// return address and the stamp, and in red what the printable right edge
// cut; the PDF holds the printed text alone.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pcl/envelope_drawing.h"
#include "pcl/job_annotation.h"
#include "pcl/job_parser.h"
#include "pcl/page_layout.h"
#include "tests/support/job_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/files.h"
#include "tests/support/xml_checker.h"

namespace quimbrel::testing {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// A PNG decoded, read in points of the page it shows.
class Raster {
 public:
  Raster(const std::string& png, double pixelsPerPoint) : scale_(pixelsPerPoint) {
    struct Reading {
      const std::string* bytes;
      std::size_t at;
    } reading{&png, 0};
    surface_.reset(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reading*>(closure);
          if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
          r->bytes->copy(reinterpret_cast<char*>(data), length, r->at);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reading));
    EXPECT_EQ(cairo_surface_status(surface_.get()), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(surface_.get());
  }

  double widthInPoints() const { return cairo_image_surface_get_width(surface_.get()) / scale_; }
  double heightInPoints() const { return cairo_image_surface_get_height(surface_.get()) / scale_; }

  // Whether any pixel of the area (in points) passes `test`, given red,
  // green and blue from 0 to 255.
  bool any(double x0, double y0, double x1, double y1, const std::function<bool(int, int, int)>& test) const {
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int width = cairo_image_surface_get_width(surface_.get());
    const int height = cairo_image_surface_get_height(surface_.get());
    for (int y = std::max(0, static_cast<int>(y0 * scale_)); y < std::min(height, static_cast<int>(y1 * scale_)); ++y) {
      for (int x = std::max(0, static_cast<int>(x0 * scale_)); x < std::min(width, static_cast<int>(x1 * scale_));
           ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        if (test((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF)) return true;
      }
    }
    return false;
  }

 private:
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
  double scale_;
};

bool isRed(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }
bool isDark(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }
bool isGrey(int r, int g, int b) { return r == g && g == b && r > 40 && r < 200; }
bool isNotWhite(int r, int g, int b) { return r < 250 || g < 250 || b < 250; }

pcl::JobLayout layoutOf(const std::string& bytes) {
  const auto jobs = pcl::parseJobs(bytes);
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.empty() ? pcl::JobLayout{} : pcl::layOutJob(jobs.front());
}

std::string annotationOf(const std::string& bytes) { return pcl::annotateJobs(pcl::parseJobs(bytes)); }

constexpr double pngScale = 2;  // the picture's pixels to the point

TEST(EnvelopePicture, ShowsTheEnvelopeItsCornersAndTheAddressInBlack) {
  const std::string job = jobBytes({.lines = sampleAddress});
  const auto layout = layoutOf(job);
  ASSERT_EQ(layout.envelopes.size(), 1u);
  const Raster picture(pcl::envelopePng(layout.envelopes[0]), pngScale);
  EXPECT_EQ(picture.widthInPoints(), pcl::landscapePage(pcl::com10).width + pcl::pictureOverhang);
  EXPECT_EQ(picture.heightInPoints(), pcl::landscapePage(pcl::com10).height + pcl::pictureOverhang);
  // The outline along the right edge; the dashed corners: the stamp's 1.25 in at the top right, the
  // return address's left half and top third.
  EXPECT_TRUE(picture.any(683, 150, 685, 151, isGrey));
  EXPECT_TRUE(picture.any(600, 89, 680, 91, isGrey));
  EXPECT_TRUE(picture.any(593, 10, 595, 80, isGrey));
  EXPECT_TRUE(picture.any(341, 10, 343, 90, isGrey));
  EXPECT_TRUE(picture.any(120, 98, 330, 100, isGrey));
  EXPECT_FALSE(picture.any(400, 2, 560, 200, isGrey));
  // "Ada Example" at x 50.4 on baseline 105, and nothing left of it below the corner.
  EXPECT_TRUE(picture.any(50, 96, 116, 105, isDark));
  EXPECT_FALSE(picture.any(2, 101, 50, 290, isNotWhite));
  EXPECT_FALSE(picture.any(0, 0, 720, 333, isRed));
}

TEST(EnvelopePicture, ShowsInRedWhatThePrintableRightEdgeCutsAndSaysSo) {
  // 100 columns of Courier from column 10, with no break: the printer wraps nothing.
  const std::string job = fixedSpacing + lineEnd + courierTypeface + lineEnd + landscape + lineEnd + leftMarginStart +
                          marginTen + leftMarginEnd + lineEnd + std::string(100, 'W') + lineEnd + ejectPage + lineEnd;
  const auto layout = layoutOf(job);
  ASSERT_EQ(layout.envelopes.size(), 1u);
  const Raster picture(pcl::envelopePng(layout.envelopes[0]), pngScale);
  // (669.6 - 86.4) / 7.2 = 81 columns print, up to 14.4 pt short of the paper's edge.
  EXPECT_TRUE(picture.any(655, 60, 668, 69, isDark));
  EXPECT_FALSE(picture.any(671, 55, 720, 75, isDark));
  EXPECT_TRUE(picture.any(671, 60, 683, 69, isRed));  // the rest, in red
  EXPECT_TRUE(picture.any(695, 60, 720, 69, isRed));
  EXPECT_TRUE(picture.any(669, 58, 670.5, 71, isRed));  // the stroke on the edge
  EXPECT_FALSE(picture.any(0, 75, 720, 333, isRed));
  EXPECT_NE(
      annotationOf(job).find("baseline 69 pt; the printable right edge stops it after 81 of its 100 characters\n"),
      std::string::npos)
      << annotationOf(job);
  const auto pages = pdfText(pcl::envelopesPdf(layout.envelopes));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].words.size(), 1u);
  EXPECT_EQ(pages[0].words[0].text, std::string(81, 'W'));
  EXPECT_LE(pages[0].words[0].xMax, 669.6 + 0.5);
}

TEST(EnvelopePicture, AnAddressPastTheTextLengthGoesOnOntoTheNextEnvelope) {
  // Line 1 on the last line of the text length, baseline 249; the line feed after it feeds the envelope.
  const std::string job = jobBytes({.emptyLines = 15, .lines = sampleAddress});
  const auto layout = layoutOf(job);
  ASSERT_EQ(layout.envelopes.size(), 2u);
  const Raster second(pcl::envelopePng(layout.envelopes[1]), pngScale);
  EXPECT_TRUE(second.any(50, 36, 116, 45, isDark));  // "1 Main Street" at the top of envelope 2
  EXPECT_FALSE(second.any(0, 100, 720, 333, isDark));
  const auto pages = pdfText(pcl::envelopesPdf(layout.envelopes));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].words.size(), 2u);
  EXPECT_NEAR(pages[0].words[0].baseline, 249, 0.5);
  ASSERT_EQ(pages[1].words.size(), 4u);
  EXPECT_EQ(pages[1].words[0].text, "1");
  EXPECT_NEAR(pages[1].words[0].baseline, 45, 0.5);
  EXPECT_EQ(pages[1].words[3].text, "Springfield");
  EXPECT_NEAR(pages[1].words[3].baseline, 57, 0.5);
  const std::string annotation = annotationOf(job);
  EXPECT_NE(annotation.find("                        \"Ada Example\" prints as text at x 50.4 pt, baseline 249 pt\n"
                            "  CR LF                 line feed past the last line of the text length: ejects the page, "
                            "envelope 1 fed; on at baseline 45 pt of envelope 2\n"
                            "  envelope 1 (COM-10): 1 line, \"Ada Example\"\n"),
            std::string::npos)
      << annotation;
  EXPECT_NE(annotation.find("                        \"1 Main Street\" prints as text at x 50.4 pt, baseline 45 pt of "
                            "envelope 2\n"
                            "                        \"Springfield\" prints as text at x 50.4 pt, baseline 57 pt of "
                            "envelope 2\n"),
            std::string::npos)
      << annotation;
  EXPECT_NE(annotation.find("  ESC &l0H              ejects the page, envelope 2 fed\n"
                            "  envelope 2 (COM-10): 2 lines, \"1 Main Street\" to \"Springfield\"\n"),
            std::string::npos)
      << annotation;
}

TEST(EnvelopePicture, TheSvgIsWellFormedAndTheSizeOfThePicture) {
  const auto layout =
      layoutOf(jobBytes({.lines = {"Ada & Bo <Example>", bytes({'a', 0x01, 0x9B, 0xFF}), "'\"", "", ""}}));
  ASSERT_EQ(layout.envelopes.size(), 1u);
  const std::vector<XmlElement> elements = parseXml(pcl::envelopeSvg(layout.envelopes[0]));
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].name, "svg");
  EXPECT_EQ(elements[0].attributes.at("width"), "720pt");
  EXPECT_EQ(elements[0].attributes.at("height"), "333pt");
}

TEST(EnvelopePdf, HoldsOnePageOfTextPerEnvelopeAndNothingElse) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  // The eject feeds one envelope; the text after it a second one, which the reset ejects.
  const std::string job = jobBytes({.lines = sampleAddress});
  const std::string twoPages = job.substr(0, job.find(printerReset)) + "Second" + lineEnd + printerReset + lineEnd;
  const auto layout = layoutOf(twoPages);
  ASSERT_EQ(layout.envelopes.size(), 2u);
  const std::string pdf = pcl::envelopesPdf(layout.envelopes);
  const auto pages = pdfText(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].words.size(), 6u);  // Ada Example / 1 Main Street / Springfield
  ASSERT_EQ(pages[1].words.size(), 1u);
  EXPECT_EQ(pages[1].words[0].text, "Second");
  EXPECT_NEAR(pages[1].words[0].baseline, 45 + 12, 0.5);

  // Rendered, the first page has ink only where its text is: no outline, no stamp corner.
  const TempDir dir;
  std::ofstream(dir.path() + "/envelopes.pdf", std::ios::binary) << pdf;
  ASSERT_EQ(std::system(("pdftoppm -png -r 144 -f 1 -l 1 -singlefile '" + dir.path() + "/envelopes.pdf' '" +
                         dir.path() + "/page'")
                            .c_str()),
            0);
  std::ifstream file(dir.path() + "/page.png", std::ios::binary);
  std::ostringstream png;
  png << file.rdbuf();
  const Raster page(png.str(), 2);
  EXPECT_EQ(page.widthInPoints(), pcl::landscapePage(pcl::com10).width);
  EXPECT_EQ(page.heightInPoints(), pcl::landscapePage(pcl::com10).height);
  EXPECT_TRUE(page.any(50, 96, 116, 105, isDark));
  EXPECT_FALSE(page.any(0, 0, 684, 90, isNotWhite));
  EXPECT_FALSE(page.any(0, 140, 684, 297, isNotWhite));
  EXPECT_FALSE(page.any(600, 0, 684, 297, isNotWhite));
}

TEST(EnvelopePdf, IsNothingForAJobThatPrintsNothing) {
  EXPECT_EQ(pcl::pdfOfJob(jobBytes({.lines = {"", "", "", "", ""}})), "");
  const auto pages = pdfText(pcl::pdfOfJob(jobBytes({.lines = sampleAddress})));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].words.size(), 6u);  // Ada Example / 1 Main Street / Springfield
}

}  // namespace
}  // namespace quimbrel::testing
