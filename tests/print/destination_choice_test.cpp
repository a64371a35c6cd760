// What is sent where: the format from what a destination lists, the
// raster's resolution and colour space, the envelope's medium, and the
// job's options, which pin the page whatever the defaults say.

#include <gtest/gtest.h>

#include <algorithm>

#include "print/destination_choice.h"

namespace quimbrel {
namespace {

using Formats = std::vector<std::string>;

DestinationOffer printerListing(Formats formats) {
  return {.directPrinter = true,
          .formats = std::move(formats),
          .rasterResolutions = {300, 600},
          .rasterColourSpaces = {"black_1", "sgray_8"}};
}

TEST(FormatChoice, FollowsWhatTheDestinationLists) {
  const struct {
    const char* name;
    DestinationOffer offer;
    std::optional<DocumentFormat> format;
    const char* mimeType;
  } cases[] = {
      {"a raw queue, whatever it lists",
       {.rawQueue = true, .formats = {"application/pdf"}},
       DocumentFormat::Pcl,
       "application/vnd.cups-raw"},
      {"a queue with a driver, whatever it lists",
       {.formats = {"application/vnd.hp-PCL", "image/pwg-raster"}},
       DocumentFormat::Pdf,
       "application/pdf"},
      {"a queue with a driver listing nothing", {}, DocumentFormat::Pdf, "application/pdf"},
      {"PCL first", printerListing({"application/pdf", "application/vnd.hp-PCL", "image/pwg-raster"}),
       DocumentFormat::Pcl, "application/vnd.hp-PCL"},
      {"PCL in lower case, sent as listed", printerListing({"application/octet-stream", "application/vnd.hp-pcl"}),
       DocumentFormat::Pcl, "application/vnd.hp-pcl"},
      {"PCL in capitals", printerListing({"APPLICATION/VND.HP-PCL"}), DocumentFormat::Pcl, "APPLICATION/VND.HP-PCL"},
      {"PDF before raster", printerListing({"image/pwg-raster", "application/PDF"}), DocumentFormat::Pdf,
       "application/pdf"},
      {"raster alone (IPP Everywhere)", printerListing({"application/octet-stream", "image/pwg-raster", "image/urf"}),
       DocumentFormat::PwgRaster, "image/pwg-raster"},
      {"raster in capitals", printerListing({"Image/PWG-Raster"}), DocumentFormat::PwgRaster, "image/pwg-raster"},
      {"PCL XL is not PCL", printerListing({"application/vnd.hp-pclxl"}), std::nullopt, ""},
      {"a longer name is not PCL", printerListing({"application/vnd.hp-pcl5"}), std::nullopt, ""},
      {"raw data is no format of ours", printerListing({"application/octet-stream", "application/vnd.cups-raw"}),
       std::nullopt, ""},
      {"Apple raster and JPEG", printerListing({"image/urf", "image/jpeg"}), std::nullopt, ""},
      {"nothing listed", printerListing({}), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<DocumentFormat> format = chooseFormat(c.offer);
    EXPECT_EQ(format, c.format);
    if (format) {
      EXPECT_EQ(mimeTypeOf(*format, c.offer), c.mimeType);
    }
  }
}

TEST(FormatChoice, RasterNeedsAColourSpaceAndAResolutionOfOurs) {
  DestinationOffer offer = printerListing({"image/pwg-raster"});
  offer.rasterColourSpaces = {"cmyk_8", "adobe-rgb_16"};
  EXPECT_EQ(chooseFormat(offer), std::nullopt);
  offer.rasterColourSpaces = {"srgb_8"};
  offer.rasterResolutions = {};
  EXPECT_EQ(chooseFormat(offer), std::nullopt);
  EXPECT_EQ(listedFormats(offer), "image/pwg-raster");
  EXPECT_EQ(listedFormats(printerListing({})), "none");
}

TEST(RasterChoice, TakesTheResolutionNearestThePclPrinterAndGreyFirst) {
  const struct {
    std::vector<int> resolutions;
    std::vector<std::string> colourSpaces;
    int resolution;
    const char* colourSpace;
  } cases[] = {
      {{600, 300, 1200}, {"srgb_8", "black_1", "sgray_8"}, 300, "sgray_8"},
      {{600, 1200}, {"srgb_8", "black_1"}, 600, "black_1"},
      {{150, 450}, {"cmyk_8", "srgb_8"}, 450, "srgb_8"},  // as near either way: the finer
      {{200}, {"sgray_8"}, 200, "sgray_8"},
  };
  for (const auto& c : cases) {
    DestinationOffer offer = printerListing({"image/pwg-raster"});
    offer.rasterResolutions = c.resolutions;
    offer.rasterColourSpaces = c.colourSpaces;
    const std::optional<RasterChoice> raster = chooseRaster(offer);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->resolution, c.resolution);
    EXPECT_EQ(raster->colourSpace, c.colourSpace);
  }
}

MediaSize listedAs(const EnvelopeSize& envelope, int widthOff = 0) {
  return {std::string(envelope.name), envelope.width + widthOff, envelope.length};
}

TEST(MediumChoice, ComTenUnlessTheDefaultNamesAnotherEnvelopeListed) {
  const EnvelopeSize& com10 = envelopeSizes[0];
  const EnvelopeSize& dl = envelopeSizes[2];
  DestinationOffer offer;
  EXPECT_FALSE(chooseMedium(offer)) << "no envelope listed";
  offer.envelopes[2] = listedAs(dl);
  EXPECT_FALSE(chooseMedium(offer)) << "DL listed, not named";
  offer.envelopes[0] = listedAs(com10, -1);  // 104.77 mm, as a printer rounds it
  ASSERT_TRUE(chooseMedium(offer));
  EXPECT_EQ(chooseMedium(offer)->envelope, &com10);
  EXPECT_EQ(chooseMedium(offer)->listed.width, com10.width - 1);
  offer.defaultMedia = MediaSize{"na_letter_8.5x11in", 21590, 27940};
  EXPECT_EQ(chooseMedium(offer)->envelope, &com10);
  offer.defaultMedia = MediaSize{"EnvDL", 11007, 22014};  // a driver's DL, in points
  EXPECT_EQ(chooseMedium(offer)->envelope, &dl);
  offer.defaultMedia = MediaSize{"na_monarch_3.875x7.5in", 9843, 19050};  // named, not listed
  EXPECT_EQ(chooseMedium(offer)->envelope, &com10);
  EXPECT_EQ(envelopeOfSize(17600, 25000), &envelopeSizes[4]);
  EXPECT_EQ(envelopeOfSize(18200, 25700), nullptr);  // JIS B5 paper
}

const JobOption* optionNamed(const std::vector<JobOption>& ticket, const std::string& name) {
  const auto found = std::find_if(ticket.begin(), ticket.end(), [&](const JobOption& o) { return o.name == name; });
  return found == ticket.end() ? nullptr : &*found;
}

std::string valueOf(const std::vector<JobOption>& ticket, const std::string& name) {
  const JobOption* option = optionNamed(ticket, name);
  return option != nullptr ? option->value : "(none)";
}

// The queue's or the user's number-up, fit-to-page, scaling, border,
// mirroring and orientation never reach the job; the paper source, the
// media type and the output bin do, keywords only.
TEST(JobTicket, PinsThePageAndKeepsTheUsersPaperChoices) {
  DestinationOffer offer{.givenOptions = {{"number-up", "2"},
                                          {"fit-to-page", "true"},
                                          {"media-source", "envelope"},
                                          {"media-type", "envelope"},
                                          {"output-bin", "face-up"},
                                          {"InputSlot", "Manual"},
                                          {"orientation-requested", "4"}}};
  offer.envelopes[0] = listedAs(envelopeSizes[0]);
  const std::vector<JobOption> ticket = jobTicket(offer, DocumentFormat::Pdf, chooseMedium(offer));
  EXPECT_EQ(valueOf(ticket, "media-col"),
            "{media-size={x-dimension=10478 y-dimension=24130} media-source=envelope media-type=envelope}");
  EXPECT_EQ(valueOf(ticket, "orientation-requested"), "3");
  EXPECT_EQ(valueOf(ticket, "number-up"), "1");
  EXPECT_EQ(valueOf(ticket, "print-scaling"), "none");
  EXPECT_EQ(valueOf(ticket, "fit-to-page"), "false");
  EXPECT_EQ(valueOf(ticket, "page-border"), "none");
  EXPECT_EQ(valueOf(ticket, "mirror"), "false");
  EXPECT_EQ(valueOf(ticket, "output-bin"), "face-up");
  EXPECT_EQ(valueOf(ticket, "InputSlot"), "Manual");
  EXPECT_EQ(std::count_if(ticket.begin(), ticket.end(), [](const JobOption& o) { return o.name == "number-up"; }), 1);

  offer.directPrinter = true;
  offer.givenOptions = {{"media-source", "tray} media-size={x-dimension=1"}};  // no keyword: left out
  const std::vector<JobOption> direct = jobTicket(offer, DocumentFormat::PwgRaster, chooseMedium(offer));
  EXPECT_EQ(valueOf(direct, "media-col"), "{media-size={x-dimension=10478 y-dimension=24130}}");
  EXPECT_EQ(optionNamed(direct, "fit-to-page"), nullptr) << "the print server's own option";
  EXPECT_EQ(valueOf(direct, "print-scaling"), "none");

  EXPECT_EQ(jobTicket(offer, DocumentFormat::Pcl, chooseMedium(offer)),
            (std::vector<JobOption>{{"media-col", "{media-size={x-dimension=10478 y-dimension=24130}}"}}));
  EXPECT_TRUE(jobTicket(offer, DocumentFormat::Pcl, std::nullopt).empty());
}

}  // namespace
}  // namespace quimbrel
