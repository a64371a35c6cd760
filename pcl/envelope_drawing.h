#pragma once
// The envelopes a job feeds, drawn with cairo: as the PDF a printer prints
// (the text alone, one page of the envelope's medium per envelope, the fonts
// embedded and the text selectable), and as a picture for a look (SVG or PNG) that adds the
// envelope's outline, the stamp corner, and text that runs off the
// envelope in red with a mark where it leaves.

#include <string>
#include <string_view>
#include <vector>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

// The picture reaches this far past the envelope's right and bottom edges,
// so that text running off can be seen.
inline constexpr double pictureOverhang = 36;

// Throws std::runtime_error when cairo fails or a font is missing.
std::string envelopesPdf(const std::vector<EnvelopePage>& envelopes);
std::string envelopeSvg(const EnvelopePage& envelope);
std::string envelopePng(const EnvelopePage& envelope);

// The PDF of one envelope job's bytes as they would go to a PCL printer
// fed `medium`: what a printer that takes PDF is sent in their place.
// Empty when the job prints nothing.
std::string pdfOfJobOn(std::string_view jobBytes, const Medium& medium);

// The same on COM-10, the printer's default medium.
std::string pdfOfJob(std::string_view jobBytes);

}  // namespace quimbrel::pcl
