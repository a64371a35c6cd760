// Every road to paper, tried as a user would try it: a private print
// server with queues of each kind, IPP test printers reached through it
// and directly. What each printer received is decoded and the first
// address line's ink measured on the envelope, against where the raw PCL
// road puts it (where a PCL 5 printer places the job).

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "errors/cause.h"
#include "print/cups_port.h"
#include "print/lpt1_port.h"
#include "tests/print/print_system_run.h"
#include "tests/support/files.h"
#include "tests/support/print_servers.h"
#include "tests/support/received_pages.h"

namespace quimbrel::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto arrivalWait = 30s;        // a hang guard, not a speed figure
constexpr double placeTolerance = 0.05;  // inches
constexpr double sheetTolerance = 0.02;

const Settings settings{"PROPORTIONAL", 3.0f, 10.0f};
const AddressBlock address = {"Ada Example", "1 Main Street", "Springfield", "USA", ""};

// The raw road's place, the reference of every other.
const EnvelopePlace& pclPlace() {
  static const EnvelopePlace place = firstLineOfPclJob(jobBytes(settings, address));
  return place;
}

// One row of the path table of the closing note, printed as each road runs.
void note(const std::string& road, const std::string& arrived, const InkPage& page, const EnvelopePlace& place,
          const EnvelopePlace& expected) {
  std::printf("path table | %s | %s | %.3f x %.3f in, portrait | %.2f in, %.2f in (raw PCL %.2f, %.2f)\n", road.c_str(),
              arrived.c_str(), page.sheetWidth, page.sheetLength, place.x, place.y, expected.x, expected.y);
}

// One page of the portrait envelope (COM-10 unless told), its first line
// where the raw PCL road puts it on that envelope.
void expectEnvelope(const std::string& road, const std::string& arrived, const std::vector<InkPage>& pages,
                    const pcl::Medium& medium = pcl::com10) {
  ASSERT_EQ(pages.size(), 1u);
  const InkPage& page = pages[0];
  EXPECT_NEAR(page.sheetWidth, medium.shortEdgePoints / 72, sheetTolerance);
  EXPECT_NEAR(page.sheetLength, medium.longEdgePoints / 72, sheetTolerance);
  const std::optional<EnvelopePlace> place = firstLineAsFed(page);
  ASSERT_TRUE(place) << "no ink";
  const EnvelopePlace expected =
      &medium == &pcl::com10 ? pclPlace() : firstLineOfPclJob(jobBytes(settings, address), medium);
  note(road + " (" + std::string(medium.title) + ")", arrived, page, *place, expected);
  EXPECT_NEAR(place->x, expected.x, placeTolerance);
  EXPECT_NEAR(place->y, expected.y, placeTolerance);
}

// The pages of a document an IPP printer kept, by its format's extension.
std::vector<InkPage> pagesOf(const KeptDocument& document) {
  if (document.fileName.ends_with(".pdf")) return pdfPages(document.bytes);
  if (document.fileName.ends_with(".pwg")) return pwgRasterPages(document.bytes);
  ADD_FAILURE() << "an unexpected document " << document.fileName;
  return {};
}

// A queue's file device is written once the job is done; the reset at the
// end of the driver's output says it is whole.
std::string waitForOutput(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + arrivalWait;
  std::string output;
  while ((output = readFile(path)).empty() || !output.ends_with("\x1B"
                                                                "E")) {
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(50ms);
  }
  return output;
}

std::unique_ptr<PrinterPort> printOne(const std::string& redirection, DocumentFormat expected) {
  auto port = makePrinterPort(redirection, drawingModule());
  const Outcome outcome = printRun(settings, *port, {address});
  EXPECT_FALSE(outcome.failure) << outcome.words();
  EXPECT_EQ(dynamic_cast<CupsPort&>(*port).format(), expected);
  return port;
}

// The library reads HOME once a process, so every test of the program
// has the one home folder, and the user's lpoptions are removed before
// each: a queue of the same name on another test's server takes none.
const std::string& userHome() {
  static const TempDir home("quimbrel-paths-home");
  std::filesystem::remove(std::filesystem::path(home.path()) / ".cups/lpoptions");
  return home.path();
}

constexpr const char* pdfOnly = "application/pdf";
constexpr const char* rasterOnly = "image/pwg-raster";

class EnvelopePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server.failure(), "");
    ASSERT_EQ(pdfPrinter.failure(), "");
    ASSERT_EQ(rasterPrinter.failure(), "");
    useServer(server.address(), userHome());
  }

  PrivatePrintServer server;
  PrivateIppPrinter pdfPrinter{pdfOnly};
  PrivateIppPrinter rasterPrinter{rasterOnly};
};

TEST_F(EnvelopePaths, TheRawQueueGetsThePclThatIsTheReference) {
  LoopbackPrinter printer;
  ASSERT_TRUE(server.addRawQueue("raw", printer.uri()));
  printOne("cups:raw", DocumentFormat::Pcl);
  const std::vector<std::string> jobs = printer.jobs(1, arrivalWait);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], jobBytes(settings, address));
  std::printf(
      "path table | raw queue, socket:// | the %zu PCL bytes | COM-10 as the printer's own | %.2f in, %.2f in\n",
      jobs[0].size(), pclPlace().x, pclPlace().y);
}

// The driver's PCL raster, with the queue's defaults of two pages a sheet
// and fitting to the page, or the user's, which the job's own options
// outweigh; the user's paper source does reach the printer (the manual
// envelope feed of PCL 5, ESC & l 3 H).
TEST_F(EnvelopePaths, AQueueWithAPclDriverPrintsItWhateverItsDefaults) {
  const std::string envelopeFeed = "\x1B&l3H";
  const struct {
    const char* name;
    std::vector<std::string> defaults;
    std::vector<std::string> userOptions;
    const char* road;
  } queues[] = {
      {"laserjet", {}, {}, ""},
      {"laserjet2up",
       {"number-up-default=2", "fit-to-page-default=true"},
       {},
       ", number-up-default=2, fit-to-page-default=true"},
      {"laserjetfeed",
       {},
       {"media-source=envelope", "number-up=2", "fit-to-page=true"},
       ", lpoptions media-source=envelope, number-up=2, fit-to-page=true"},
  };
  for (const auto& queue : queues) {
    SCOPED_TRACE(queue.name);
    const std::string output = server.folder() + "/" + queue.name + ".prn";
    ASSERT_TRUE(server.addLaserJetQueue(queue.name, output, queue.defaults));
    for (const std::string& option : queue.userOptions) ASSERT_TRUE(server.setUserOption(queue.name, option));
    printOne(std::string("cups:") + queue.name, DocumentFormat::Pdf);
    const std::string pcl = waitForOutput(output);
    EXPECT_EQ(pcl.find(envelopeFeed) != std::string::npos, !queue.userOptions.empty());
    expectEnvelope(std::string("queue with the sample LaserJet PCL driver") + queue.road, "PDF, made into PCL raster",
                   pclRasterPages(pcl));
  }
}

TEST_F(EnvelopePaths, DriverlessQueuesPrintItOnPdfAndRasterPrinters) {
  const struct {
    const char* name;
    const PrivateIppPrinter& printer;
    std::vector<std::string> defaults;
    const char* arrived;
  } queues[] = {
      {"pdf", pdfPrinter, {}, "PDF"},
      {"raster", rasterPrinter, {}, "PDF, made into PWG raster"},
      {"raster2up", rasterPrinter, {"number-up-default=2", "fit-to-page-default=true"}, "PDF, made into PWG raster"},
  };
  std::size_t rasterDocuments = 0;
  for (const auto& queue : queues) {
    SCOPED_TRACE(queue.name);
    ASSERT_TRUE(server.addDriverlessQueue(queue.name, queue.printer.uri(), queue.defaults));
    printOne(std::string("cups:") + queue.name, DocumentFormat::Pdf);
    const std::size_t count = &queue.printer == &rasterPrinter ? ++rasterDocuments : 1;
    const std::vector<KeptDocument> documents = queue.printer.documents(count, arrivalWait);
    ASSERT_EQ(documents.size(), count);
    expectEnvelope(std::string("driverless queue to a printer taking ") +
                       (&queue.printer == &pdfPrinter ? "PDF" : "PWG raster only") +
                       (queue.defaults.empty() ? "" : ", number-up-default=2, fit-to-page-default=true"),
                   queue.arrived, pagesOf(documents.back()));
  }
}

TEST_F(EnvelopePaths, PrintersReachedDirectlyGetThePdfOrTheProgramsOwnRaster) {
  printOne(pdfPrinter.uri(), DocumentFormat::Pdf);
  const std::vector<KeptDocument> pdfs = pdfPrinter.documents(1, arrivalWait);
  ASSERT_EQ(pdfs.size(), 1u);
  expectEnvelope("ipp:// printer taking PDF", "PDF", pagesOf(pdfs[0]));

  const auto port = printOne(rasterPrinter.uri(), DocumentFormat::PwgRaster);
  const DocumentRequest& request = dynamic_cast<CupsPort&>(*port).request();
  EXPECT_EQ(request.resolution, 300);  // of the 300 and 600 it lists
  EXPECT_EQ(request.colourSpace, "sgray_8");
  const std::vector<KeptDocument> rasters = rasterPrinter.documents(1, arrivalWait);
  ASSERT_EQ(rasters.size(), 1u);
  const std::vector<InkPage> pages = pagesOf(rasters[0]);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].resolution, 300);
  EXPECT_EQ(pages[0].colourSpace, "sgray_8");
  EXPECT_EQ(pages[0].mediaName, "na_number-10_4.125x9.5in");
  expectEnvelope("ipp:// printer taking PWG raster only",
                 "PWG raster, made by the program, " + std::to_string(rasters[0].bytes.size()) + " bytes", pages);
}

// Another envelope a PCL 5 printer has a page for, named by the user's
// lpoptions (an IPP name, or the driver's own) and listed by the queue, is
// the page, laid out as the printer lays out that page. One the
// destination does not list leaves the envelope on COM-10.
TEST_F(EnvelopePaths, TheUsersEnvelopeIsThePageWhereTheQueueListsIt) {
  ASSERT_TRUE(server.addDriverlessQueue("dl", pdfPrinter.uri()));
  ASSERT_TRUE(server.setUserOption("dl", "media=iso_dl_110x220mm"));
  printOne("cups:dl", DocumentFormat::Pdf);
  std::vector<KeptDocument> documents = pdfPrinter.documents(1, arrivalWait);
  ASSERT_EQ(documents.size(), 1u);
  expectEnvelope("driverless queue to a printer taking PDF, lpoptions media=iso_dl_110x220mm", "PDF",
                 pagesOf(documents[0]), *pcl::mediumNamed("dl"));

  const std::string output = server.folder() + "/c5.prn";
  ASSERT_TRUE(server.addLaserJetQueue("c5", output));
  ASSERT_TRUE(server.setUserOption("c5", "media=EnvC5"));
  printOne("cups:c5", DocumentFormat::Pdf);
  expectEnvelope("queue with the sample LaserJet PCL driver, lpoptions media=EnvC5", "PDF, made into PCL raster",
                 pclRasterPages(waitForOutput(output)), *pcl::mediumNamed("c5"));

  ASSERT_TRUE(server.setUserOption("dl", "media=na_monarch_3.875x7.5in"));  // not among the printer's
  printOne("cups:dl", DocumentFormat::Pdf);
  documents = pdfPrinter.documents(2, arrivalWait);
  ASSERT_EQ(documents.size(), 2u);
  expectEnvelope("driverless queue to a printer taking PDF, lpoptions media=na_monarch_3.875x7.5in", "PDF",
                 pagesOf(documents[1]));
}

// A custom size range that holds the envelope is as good as its name.
TEST(EnvelopeMedia, APrinterWithACustomSizeRangeGetsTheEnvelopeSize) {
  const PrivateIppPrinter printer(PrivateIppPrinter::Described{
      "ATTR keyword media-supported na_letter_8.5x11in,custom_min_3x5in,custom_max_8.5x14in\n"
      "ATTR keyword media-default na_letter_8.5x11in\n"
      "ATTR collection media-col-database {MEMBER collection media-size {MEMBER integer x-dimension 21590 "
      "MEMBER integer y-dimension 27940}},{MEMBER collection media-size {MEMBER rangeOfInteger x-dimension "
      "7620-21590 MEMBER rangeOfInteger y-dimension 12700-35560}}\n"
      "ATTR collection media-size-supported {MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940},"
      "{MEMBER rangeOfInteger x-dimension 7620-21590 MEMBER rangeOfInteger y-dimension 12700-35560}\n"
      "ATTR resolution pwg-raster-document-resolution-supported 600dpi\n"
      "ATTR keyword pwg-raster-document-type-supported black_1\n"});
  ASSERT_EQ(printer.failure(), "");
  printOne(printer.uri(), DocumentFormat::PwgRaster);
  const std::vector<KeptDocument> documents = printer.documents(1, arrivalWait);
  ASSERT_EQ(documents.size(), 1u);
  const std::vector<InkPage> pages = pagesOf(documents[0]);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].colourSpace, "black_1");
  EXPECT_EQ(pages[0].resolution, 600);
  expectEnvelope("ipp:// printer with a custom size range, black_1 at 600 dpi", "PWG raster, made by the program",
                 pages);
}

// Found out at the first byte, before any job exists: "Device
// unavailable", with what to do about it; through a queue as well as
// directly.
TEST(EnvelopeMedia, APrinterThatCannotTakeTheEnvelopeGetsNothing) {
  const PrivateIppPrinter noEnvelope(PrivateIppPrinter::Described{
      "ATTR keyword media-supported na_letter_8.5x11in,iso_a4_210x297mm\n"
      "ATTR keyword media-default na_letter_8.5x11in\n"
      "ATTR collection media-col-database {MEMBER collection media-size {MEMBER integer x-dimension 21590 "
      "MEMBER integer y-dimension 27940}},{MEMBER collection media-size {MEMBER integer x-dimension 21000 "
      "MEMBER integer y-dimension 29700}}\n"
      "ATTR collection media-size-supported {MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940},"
      "{MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700}\n"
      "ATTR resolution pwg-raster-document-resolution-supported 300dpi\n"
      "ATTR keyword pwg-raster-document-type-supported sgray_8\n"});
  const PrivateIppPrinter noFormat("image/jpeg");
  PrivatePrintServer server;
  ASSERT_EQ(server.failure(), "");
  ASSERT_EQ(noEnvelope.failure(), "");
  ASSERT_TRUE(server.addDriverlessQueue("noenvelope", noEnvelope.uri()));
  useServer(server.address(), userHome());
  const struct {
    const char* name;
    const PrivateIppPrinter& printer;
    std::string redirection;
    const char* saying;
  } printers[] = {
      {"no envelope size", noEnvelope, noEnvelope.uri(), "lists no envelope size of 4.125 x 9.5 in"},
      {"a queue without an envelope size", noEnvelope, "cups:noenvelope", "lists no envelope size of 4.125 x 9.5 in"},
      {"no format of ours", noFormat, noFormat.uri(), "it lists application/octet-stream, image/jpeg;"},
  };
  for (const auto& c : printers) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.printer.failure(), "");
    const auto port = makePrinterPort(c.redirection, drawingModule());
    const Outcome outcome = printRun(settings, *port, {address});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, 68);
    EXPECT_EQ(outcome.failure->step, Step::SendSpacing);
    const std::string line = causeLine(*outcome.failure);
    std::printf("cause line | %s | %s\n", c.name, line.c_str());
    EXPECT_NE(line.find(c.saying), std::string::npos) << line;
    EXPECT_TRUE(line.find("nothing was sent") != std::string::npos) << line;
    std::this_thread::sleep_for(200ms);  // what a job sent would have left by now
    EXPECT_TRUE(c.printer.documents(1, 0ms).empty());
  }
  cups_job_t* jobs = nullptr;
  EXPECT_EQ(cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "noenvelope", 0, CUPS_WHICHJOBS_ALL), 0);
  cupsFreeJobs(0, jobs);
}

}  // namespace
}  // namespace quimbrel::testing
