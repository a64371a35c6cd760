// What a destination lists, read from the description the library fetched
// when it connected: no request of its own goes out here.

#include "print/cups_destination.h"

#include <algorithm>

namespace quimbrel {
namespace {

// Every option of the destination the choices may take from it.
constexpr const char* givenOptionNames[] = {"media-source", "media-type", "output-bin",
                                            "InputSlot",    "MediaType",  "OutputBin"};

}  // namespace

std::vector<std::string> CupsDestination::supportedValues(const char* option) const {
  std::vector<std::string> values;
  ipp_attribute_t* supported = cups_->cupsFindDestSupported(connection_, dest_, info_, option);
  const int count = supported != nullptr ? cups_->ippGetCount(supported) : 0;
  for (int i = 0; i < count; ++i) {
    const char* value = cups_->ippGetString(supported, i, nullptr);
    if (value != nullptr) values.emplace_back(value);
  }
  return values;
}

std::vector<int> CupsDestination::rasterResolutions() const {
  std::vector<int> resolutions;
  ipp_attribute_t* supported =
      cups_->cupsFindDestSupported(connection_, dest_, info_, "pwg-raster-document-resolution");
  const int count = supported != nullptr ? cups_->ippGetCount(supported) : 0;
  for (int i = 0; i < count; ++i) {
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int across = cups_->ippGetResolution(supported, i, &down, &units);
    // Square dots only, as the page is drawn; dots per centimetre rarely.
    if (across > 0 && across == down) resolutions.push_back(units == IPP_RES_PER_INCH ? across : across * 254 / 100);
  }
  return resolutions;
}

// The library finds a size by its measures among the named media and
// within the custom size ranges alike.
std::optional<MediaSize> CupsDestination::mediaOfSize(int width, int length) const {
  cups_size_t size{};
  if (cups_->cupsGetDestMediaBySize(connection_, dest_, info_, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size) == 0) {
    return std::nullopt;
  }
  return MediaSize{size.media, size.width, size.length};
}

// The size the user's lpoptions name (media=, its first part that names
// one): an IPP name, a driver's (EnvDL) or an older one (Monarch). The
// library's own default looks for IPP names alone.
std::optional<MediaSize> CupsDestination::namedMedia() const {
  const char* named = cups_->cupsGetOption("media", dest_->num_options, dest_->options);
  std::string_view rest = named != nullptr ? named : "";
  while (!rest.empty()) {
    const std::string part(rest.substr(0, rest.find(',')));
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
    const pwg_media_t* media = cups_->pwgMediaForPWG(part.c_str());
    if (media == nullptr) media = cups_->pwgMediaForPPD(part.c_str());
    if (media == nullptr) media = cups_->pwgMediaForLegacy(part.c_str());
    if (media != nullptr) return MediaSize{media->pwg, media->width, media->length};
  }
  return std::nullopt;
}

DestinationOffer CupsDestination::offer() const {
  DestinationOffer offer{.directPrinter = target_.kind == CupsTarget::Kind::Printer, .rawQueue = isRawQueue()};
  offer.formats = supportedValues("document-format");
  offer.rasterResolutions = rasterResolutions();
  offer.rasterColourSpaces = supportedValues("pwg-raster-document-type");
  for (std::size_t i = 0; i < envelopeSizes.size(); ++i) {
    offer.envelopes[i] = mediaOfSize(envelopeSizes[i].width, envelopeSizes[i].length);
  }
  offer.defaultMedia = namedMedia();
  cups_size_t size{};
  if (!offer.defaultMedia &&
      cups_->cupsGetDestMediaDefault(connection_, dest_, info_, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0) {
    offer.defaultMedia = MediaSize{size.media, size.width, size.length};
  }
  for (const char* name : givenOptionNames) {
    if (const char* value = cups_->cupsGetOption(name, dest_->num_options, dest_->options)) {
      offer.givenOptions.push_back({name, value});
    }
  }
  return offer;
}

}  // namespace quimbrel
