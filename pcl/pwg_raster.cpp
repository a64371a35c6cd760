#include "pcl/pwg_raster.h"

#include <cups/raster.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "pcl/envelope_drawing.h"
#include "pcl/printer_fonts.h"

namespace quimbrel::pcl {
namespace {

constexpr int highestResolution = 2400;

// How one dot's ink (cairo's coverage, 0 to 255) is written.
enum class Samples { Grey8, Black1, Rgb8 };

struct ColourSpace {
  std::string_view name;
  Samples samples;
};

constexpr std::array<ColourSpace, 3> colourSpaces = {{
    {"sgray_8", Samples::Grey8},
    {"black_1", Samples::Black1},
    {"srgb_8", Samples::Rgb8},
}};

const ColourSpace& colourSpaceNamed(std::string_view name) {
  for (const ColourSpace& space : colourSpaces) {
    if (space.name == name) return space;
  }
  throw std::runtime_error("no raster colour space " + std::string(name));
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct RasterCloser {
  void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

ssize_t appendRaster(void* context, unsigned char* bytes, std::size_t length) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), length);
  return static_cast<ssize_t>(length);
}

// The coverage of every dot of the page: the envelope's text on its fed
// page, at `resolution`.
std::unique_ptr<cairo_surface_t, SurfaceDeleter> drawnPage(const EnvelopePage& envelope,
                                                           const cups_page_header2_t& header, int resolution) {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(
      CAIRO_FORMAT_A8, static_cast<int>(header.cupsWidth), static_cast<int>(header.cupsHeight)));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  setUnhintedFontOptions(cr.get());
  cairo_scale(cr.get(), resolution / 72.0, resolution / 72.0);
  drawAsFed(cr.get(), envelope);
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
  }
  cairo_surface_flush(surface.get());
  return surface;
}

// One line of dots in the raster's samples; white is no ink.
void encodeLine(const unsigned char* ink, unsigned width, Samples samples, std::vector<unsigned char>& line) {
  std::fill(line.begin(), line.end(), samples == Samples::Black1 ? 0 : 255);
  for (unsigned x = 0; x < width; ++x) {
    switch (samples) {
      case Samples::Grey8: line[x] = static_cast<unsigned char>(255 - ink[x]); break;
      case Samples::Rgb8:
        for (unsigned c = 0; c < 3; ++c) line[3 * x + c] = static_cast<unsigned char>(255 - ink[x]);
        break;
      case Samples::Black1:
        if (ink[x] >= 128) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        break;
    }
  }
}

void writePage(cups_raster_t* raster, const EnvelopePage& envelope, pwg_media_t* size, int resolution,
               const ColourSpace& space) {
  cups_page_header2_t header;
  if (cupsRasterInitPWGHeader(&header, size, std::string(space.name).c_str(), resolution, resolution, "one-sided",
                              nullptr) == 0) {
    throw std::runtime_error(std::string("no raster header: ") + cupsRasterErrorString());
  }
  const auto surface = drawnPage(envelope, header, resolution);
  const unsigned char* dots = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<unsigned char> line(header.cupsBytesPerLine);
  if (cupsRasterWriteHeader2(raster, &header) == 0) {
    throw std::runtime_error(std::string("raster not written: ") + cupsRasterErrorString());
  }
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    encodeLine(dots + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), header.cupsWidth, space.samples,
               line);
    if (cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) {
      throw std::runtime_error(std::string("raster not written: ") + cupsRasterErrorString());
    }
  }
}

}  // namespace

std::string pwgRaster(const std::vector<EnvelopePage>& envelopes, const Medium& medium, int resolution,
                      std::string_view colourSpace) {
  const ColourSpace& space = colourSpaceNamed(colourSpace);
  if (resolution < 1 || resolution > highestResolution) {
    throw std::runtime_error("no raster resolution of " + std::to_string(resolution) + " dots per inch");
  }
  pwg_media_t* size = pwgMediaForPWG(std::string(medium.pwgName).c_str());
  if (size == nullptr) throw std::runtime_error("no raster size for " + std::string(medium.pwgName));
  std::string bytes;
  {
    const std::unique_ptr<cups_raster_t, RasterCloser> raster(
        cupsRasterOpenIO(appendRaster, &bytes, CUPS_RASTER_WRITE_PWG));
    if (!raster) throw std::runtime_error(std::string("raster not opened: ") + cupsRasterErrorString());
    for (const EnvelopePage& envelope : envelopes) writePage(raster.get(), envelope, size, resolution, space);
  }
  return bytes;
}

}  // namespace quimbrel::pcl
