#pragma once
// What the program sends a print-system destination, chosen from what the
// destination lists: the document format, the envelope's medium, the
// raster's resolution and colour space, and the job's options. Every page
// the program draws is the portrait medium with the text turned as a PCL 5
// printer turns it, so the options pin what would change that page
// (medium, orientation, one page a sheet, no scaling) whatever the queue's
// or the user's defaults say, and carry the user's choices that keep it
// (the paper source, the media type, the output bin).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/document_request.h"

namespace quimbrel {

// The envelope sizes a PCL 5 printer has a page for, COM-10 first (the
// envelope the job is laid out for), each as IPP names and measures it.
struct EnvelopeSize {
  std::string_view title;  // as a reader calls it
  std::string_view name;   // the IPP media name
  int width;               // hundredths of a millimetre, portrait
  int length;
};

inline constexpr std::array<EnvelopeSize, 5> envelopeSizes = {{
    {"COM-10", "na_number-10_4.125x9.5in", 10478, 24130},
    {"Monarch", "na_monarch_3.875x7.5in", 9843, 19050},
    {"DL", "iso_dl_110x220mm", 11000, 22000},
    {"C5", "iso_c5_162x229mm", 16200, 22900},
    {"B5", "iso_b5_176x250mm", 17600, 25000},
}};

struct JobOption {
  std::string name;
  std::string value;
  bool operator==(const JobOption&) const = default;
};

// What a destination says of itself, as far as the choices go.
struct DestinationOffer {
  bool directPrinter = false;                     // an IPP printer reached without a queue
  bool rawQueue = false;                          // a queue with no driver of its own
  std::vector<std::string> formats{};             // document-format-supported
  std::vector<int> rasterResolutions{};           // dots per inch, as listed for PWG raster
  std::vector<std::string> rasterColourSpaces{};  // pwg-raster-document-type-supported
  // Each envelope size (in the order of envelopeSizes) as the destination
  // lists it, by name or within a custom size range; none where it cannot
  // take it.
  std::array<std::optional<MediaSize>, envelopeSizes.size()> envelopes{};
  // The medium the user's lpoptions name, else the queue's default.
  std::optional<MediaSize> defaultMedia{};
  // The user's options and the queue's defaults as the destination gives
  // them (name and value), of which the choices take what keeps the page.
  std::vector<JobOption> givenOptions{};
};

// MIME types compare as IPP compares them: without regard to case.
bool sameMimeType(std::string_view a, std::string_view b);

// PCL to a queue without a driver and to a printer that lists PCL; PDF to
// every queue with a driver (it makes what its printer takes) and to a
// printer that lists it; PWG raster to a printer that lists it and neither
// of those, in a colour space this program writes. None: the destination
// can print nothing of the envelope.
std::optional<DocumentFormat> chooseFormat(const DestinationOffer& offer);

// The MIME type the document goes as: for PCL, the destination's own
// spelling of it (or raw data to a queue without a driver).
std::string mimeTypeOf(DocumentFormat format, const DestinationOffer& offer);

struct RasterChoice {
  int resolution;
  std::string colourSpace;
};

// The listed resolution nearest to the PCL printer's 300 dots per inch
// (the higher of two as near), and the first colour space this program
// writes in its order of preference; none when it lists none of them.
std::optional<RasterChoice> chooseRaster(const DestinationOffer& offer);

struct ChosenMedium {
  const EnvelopeSize* envelope;
  MediaSize listed;  // the destination's own name and measures of it
};

// The envelope the default media name where the destination lists it,
// else COM-10 where it lists that; none when it lists neither.
std::optional<ChosenMedium> chooseMedium(const DestinationOffer& offer);

// The envelope size of a medium, within half a millimetre; nullptr when
// it is none of them.
const EnvelopeSize* envelopeOfSize(int width, int length);

// The options of the envelope's job. A drawn document is pinned to its
// medium and its page; PCL goes on the medium alone, where one is chosen.
std::vector<JobOption> jobTicket(const DestinationOffer& offer, DocumentFormat format,
                                 const std::optional<ChosenMedium>& medium);

// The formats the destination lists, for a person to read.
std::string listedFormats(const DestinationOffer& offer);

}  // namespace quimbrel
