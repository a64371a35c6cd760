// A printer that takes PDF and no PCL, reached directly on the network:
// the dialogue goes on as with any printer, and the envelope arrives as
// its PDF, the text where a PCL 5 printer puts it.

#include <gtest/gtest.h>

#include <chrono>

#include "program_test.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_servers.h"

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
  EXPECT_EQ(pages[0].width, 684);
  EXPECT_EQ(pages[0].height, 297);
  std::string text;
  for (const testing::PdfWord& word : pages[0].words) text += (text.empty() ? "" : " ") + word.text;
  EXPECT_EQ(text, "Ada Example 1 Main Street Springfield USA");
  // PROPORTIONAL, 3, 10: x 14.4 + 10 x 3.6, baseline 45 + 5 x 12.
  ASSERT_FALSE(pages[0].words.empty());
  EXPECT_NEAR(pages[0].words[0].xMin, 50.4, 0.5);
  EXPECT_NEAR(pages[0].words[0].baseline, 105, 0.5);

  press(s, "n");
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(printable(s.printerBytes()), "");  // nothing went to the printer line
}

}  // namespace
}  // namespace quimbrel::e2e
