#pragma once
// What a print-system destination that takes no PCL is sent in the
// envelope's place: the envelope drawn as a document of a format it lists,
// on the medium it is fed on. print/ says what it wants; the drawing is
// done by the maker app/ hands the port (the program's drawing module), so
// that print/ knows no drawing.

#include <functional>
#include <string>
#include <string_view>

namespace quimbrel {

enum class DocumentFormat { Pcl, Pdf, PwgRaster };

// A medium as IPP gives it: its self-describing name and its size,
// portrait (the short edge first), in hundredths of a millimetre.
struct MediaSize {
  std::string name;
  int width = 0;
  int length = 0;
};

struct DocumentRequest {
  DocumentFormat format = DocumentFormat::Pdf;
  // One of the envelope media (envelopeSizes), by its IPP name.
  std::string medium{};
  int resolution = 0;         // raster: dots per inch, both ways
  std::string colourSpace{};  // raster: the PWG type, as "sgray_8"
};

// The document of one envelope job's PCL bytes, empty when it prints
// nothing; throws std::exception when it cannot be made.
using DocumentOfJob = std::function<std::string(std::string_view jobBytes, const DocumentRequest& request)>;

}  // namespace quimbrel
