#pragma once
// The envelopes a job feeds, drawn with cairo: as the PDF a printer prints
// (the text alone, one page of the envelope's medium per envelope, the
// fonts embedded and the text selectable), and as a picture for a look
// (SVG or PNG) that adds the envelope's outline, the return-address and
// stamp corners, and in red the characters the printable right edge kept
// from printing, with a stroke on the edge where it cut them.

#include <string>
#include <string_view>
#include <vector>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

// The picture reaches this far past the envelope's right and bottom edges,
// so that the characters cut at the right edge can be seen.
inline constexpr double pictureOverhang = 36;

// Throws std::runtime_error when cairo fails or a font is missing.
std::string envelopesPdf(const std::vector<EnvelopePage>& envelopes);
std::string envelopeSvg(const EnvelopePage& envelope);
std::string envelopePng(const EnvelopePage& envelope);

// The PDF of one envelope job's bytes as they would go to a PCL printer
// fed `medium`: what a printer that takes PDF is sent in their place, with
// the code page 437 glyphs the person typed (the PC-8 symbol set).
// Empty when the job prints nothing.
std::string pdfOfJobOn(std::string_view jobBytes, const Medium& medium);

// The same on COM-10, the printer's default medium.
std::string pdfOfJob(std::string_view jobBytes);

}  // namespace quimbrel::pcl
