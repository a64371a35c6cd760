#include "print/destination_choice.h"

#include <algorithm>
#include <cstdlib>

namespace quimbrel {
namespace {

constexpr std::string_view pclType = "application/vnd.hp-pcl";
constexpr std::string_view pdfType = "application/pdf";
constexpr std::string_view pwgRasterType = "image/pwg-raster";
constexpr std::string_view rawType = "application/vnd.cups-raw";

// Black text needs no colour; grey keeps the glyphs' smoothed edges.
constexpr std::array<std::string_view, 3> writtenColourSpaces = {"sgray_8", "black_1", "srgb_8"};
constexpr int pclPrinterResolution = 300;
// Sizes given in points or inches and turned into hundredths of a
// millimetre differ by rounding; envelope sizes differ by millimetres.
constexpr int sizeTolerance = 50;

// The page as drawn: portrait, one to a sheet, at its own size. The last
// three are the print server's own options, which its filters follow.
struct FixedOption {
  std::string_view name;
  std::string_view value;
};

constexpr std::array<FixedOption, 3> pinnedPage = {{
    {"orientation-requested", "3"},
    {"number-up", "1"},
    {"print-scaling", "none"},
}};
constexpr std::array<FixedOption, 3> pinnedByPrintServer = {{
    {"fit-to-page", "false"},
    {"page-border", "none"},
    {"mirror", "false"},
}};

// The user's choices that keep the page: the members of the medium's
// collection, and the options that stand on their own (a driver's names
// for the same, which only a queue knows).
constexpr std::array<std::string_view, 2> mediumMembers = {"media-source", "media-type"};
constexpr std::array<std::string_view, 4> keptOptions = {"output-bin", "InputSlot", "MediaType", "OutputBin"};

bool lists(const DestinationOffer& offer, std::string_view type) {
  return std::any_of(offer.formats.begin(), offer.formats.end(),
                     [&](const std::string& listed) { return sameMimeType(listed, type); });
}

const std::string* givenOption(const DestinationOffer& offer, std::string_view name) {
  for (const JobOption& option : offer.givenOptions) {
    if (option.name == name) return &option.value;
  }
  return nullptr;
}

// A keyword of IPP: nothing in it can end the collection it goes in.
bool isKeyword(std::string_view value) {
  return !value.empty() && value.size() <= 255 && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

std::string mediumCollection(const DestinationOffer& offer, const MediaSize& size) {
  std::string collection =
      "{media-size={x-dimension=" + std::to_string(size.width) + " y-dimension=" + std::to_string(size.length) + "}";
  for (const std::string_view member : mediumMembers) {
    const std::string* value = givenOption(offer, member);
    if (value != nullptr && isKeyword(*value)) collection += " " + std::string(member) + "=" + *value;
  }
  return collection + "}";
}

}  // namespace

bool sameMimeType(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
           return lower(x) == lower(y);
         });
}

std::optional<DocumentFormat> chooseFormat(const DestinationOffer& offer) {
  if (offer.rawQueue) return DocumentFormat::Pcl;
  if (!offer.directPrinter) return DocumentFormat::Pdf;
  if (lists(offer, pclType)) return DocumentFormat::Pcl;
  if (lists(offer, pdfType)) return DocumentFormat::Pdf;
  if (lists(offer, pwgRasterType) && chooseRaster(offer)) return DocumentFormat::PwgRaster;
  return std::nullopt;
}

std::string mimeTypeOf(DocumentFormat format, const DestinationOffer& offer) {
  switch (format) {
    case DocumentFormat::Pdf: return std::string(pdfType);
    case DocumentFormat::PwgRaster: return std::string(pwgRasterType);
    case DocumentFormat::Pcl: break;
  }
  for (const std::string& listed : offer.formats) {
    if (sameMimeType(listed, pclType)) return listed;
  }
  return std::string(rawType);
}

std::optional<RasterChoice> chooseRaster(const DestinationOffer& offer) {
  const auto written = std::find_first_of(writtenColourSpaces.begin(), writtenColourSpaces.end(),
                                          offer.rasterColourSpaces.begin(), offer.rasterColourSpaces.end());
  if (written == writtenColourSpaces.end() || offer.rasterResolutions.empty()) return std::nullopt;
  int nearest = offer.rasterResolutions.front();
  for (const int resolution : offer.rasterResolutions) {
    const int distance = std::abs(resolution - pclPrinterResolution);
    const int best = std::abs(nearest - pclPrinterResolution);
    if (distance < best || (distance == best && resolution > nearest)) nearest = resolution;
  }
  return RasterChoice{nearest, std::string(*written)};
}

const EnvelopeSize* envelopeOfSize(int width, int length) {
  for (const EnvelopeSize& envelope : envelopeSizes) {
    if (std::abs(envelope.width - width) <= sizeTolerance && std::abs(envelope.length - length) <= sizeTolerance) {
      return &envelope;
    }
  }
  return nullptr;
}

std::optional<ChosenMedium> chooseMedium(const DestinationOffer& offer) {
  const auto listed = [&](const EnvelopeSize* envelope) -> std::optional<ChosenMedium> {
    const auto& size = offer.envelopes[static_cast<std::size_t>(envelope - envelopeSizes.data())];
    if (!size) return std::nullopt;
    return ChosenMedium{envelope, *size};
  };
  if (offer.defaultMedia) {
    const EnvelopeSize* named = envelopeOfSize(offer.defaultMedia->width, offer.defaultMedia->length);
    if (named != nullptr) {
      if (auto chosen = listed(named)) return chosen;
    }
  }
  return listed(&envelopeSizes[0]);
}

std::vector<JobOption> jobTicket(const DestinationOffer& offer, DocumentFormat format,
                                 const std::optional<ChosenMedium>& medium) {
  std::vector<JobOption> ticket;
  if (medium) ticket.push_back({"media-col", mediumCollection(offer, medium->listed)});
  if (format == DocumentFormat::Pcl) return ticket;
  for (const FixedOption& option : pinnedPage) ticket.push_back({std::string(option.name), std::string(option.value)});
  if (!offer.directPrinter) {
    for (const FixedOption& option : pinnedByPrintServer) {
      ticket.push_back({std::string(option.name), std::string(option.value)});
    }
  }
  for (const std::string_view name : keptOptions) {
    const std::string* value = givenOption(offer, name);
    if (value != nullptr && isKeyword(*value)) ticket.push_back({std::string(name), *value});
  }
  return ticket;
}

std::string listedFormats(const DestinationOffer& offer) {
  std::string text;
  for (const std::string& format : offer.formats) text += (text.empty() ? "" : ", ") + format;
  return text.empty() ? "none" : text;
}

}  // namespace quimbrel
