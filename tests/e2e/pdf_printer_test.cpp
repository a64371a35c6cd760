// A printer that takes PDF and no PCL, reached directly on the network:
// the dialogue goes on as with any printer, and the envelope arrives as
// its PDF, the first line's ink where a PCL 5 printer puts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "program_test.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_servers.h"
#include "tests/support/received_pages.h"

namespace quimbrel::e2e {
namespace {

using namespace std::chrono_literals;

class PdfPrinterTest : public ProgramTest {};

TEST_F(PdfPrinterTest, TheEnvelopeArrivesAsItsPdfAndTheDialogueGoesOn) {
  const testing::PrivateIppPrinter printer("application/pdf");
  ASSERT_EQ(printer.failure(), "");
  writeFile("env.dat", usualSettings);
  LaunchOptions options = programOptions();
  options.environment["LPT1"] = printer.uri();
  PtySession& s = startProgram(options);
  typeAddress(s, sampleAddress);
  press(s, "y");
  waitForAnotherEnvelope(s);
  EXPECT_TRUE(showsScreen(s.screen(), askAnother()));  // the same screen as with a PCL printer

  const std::vector<testing::KeptDocument> documents = printer.documents(1, 20s);
  ASSERT_EQ(documents.size(), 1u);
  const std::vector<testing::PdfPage> pages = testing::pdfText(documents[0].bytes);
  ASSERT_EQ(pages.size(), 1u);
  // The portrait envelope as it is fed, the text turned onto it.
  EXPECT_EQ(pages[0].width, 297);
  EXPECT_EQ(pages[0].height, 684);
  // A reader finds the words, in an order of its own on a turned page.
  std::vector<std::string> words;
  for (const testing::PdfWord& word : pages[0].words) words.push_back(word.text);
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"1", "Ada", "Example", "Main", "Springfield", "Street", "USA"}));
  const std::vector<testing::InkPage> inked = testing::pdfPages(documents[0].bytes);
  ASSERT_EQ(inked.size(), 1u);
  const std::optional<testing::EnvelopePlace> place = testing::firstLineAsFed(inked[0]);
  ASSERT_TRUE(place);
  const testing::EnvelopePlace expected = testing::firstLineOfPclJob(sampleJob);
  EXPECT_NEAR(place->x, expected.x, 0.05);
  EXPECT_NEAR(place->y, expected.y, 0.05);

  press(s, "n");
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(printable(s.printerBytes()), "");  // nothing went to the printer line
}

}  // namespace
}  // namespace quimbrel::e2e
