#pragma once
// The envelopes drawn as PWG raster, the one format every IPP Everywhere
// printer takes: each envelope a page of its medium as fed (as the PDF's
// fed pages), at a resolution and in a colour space the printer lists,
// written through the print system's raster library.

#include <string>
#include <string_view>
#include <vector>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

// The raster is written in one of the colour spaces black text needs
// (PWG names): sgray_8, black_1 or srgb_8. Throws std::runtime_error when
// the colour space is not one of those, the
// resolution is not a printer's (1 to 2400 dots per inch), or the drawing or
// the writing fails.
std::string pwgRaster(const std::vector<EnvelopePage>& envelopes, const Medium& medium, int resolution,
                      std::string_view colourSpace);

}  // namespace quimbrel::pcl
