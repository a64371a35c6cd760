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

#include <cairo.h>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

// The picture reaches this far past the envelope's right and bottom edges,
// so that the characters cut at the right edge can be seen.
inline constexpr double pictureOverhang = 36;

// How a PDF's pages stand: as the envelope is seen, landscape with the
// text upright; or as the printer is fed it, the portrait page of its
// medium with the text turned as a PCL 5 printer turns a landscape job.
// What a print system is sent is the fed page: every road to paper turns
// a portrait page alike, where each would turn a landscape one its own way.
enum class PageTurn { AsSeen, AsFed };

// Throws std::runtime_error when cairo fails or a font is missing.
std::string envelopesPdf(const std::vector<EnvelopePage>& envelopes, PageTurn turn = PageTurn::AsSeen);
std::string envelopeSvg(const EnvelopePage& envelope);
std::string envelopePng(const EnvelopePage& envelope);

// The text of one envelope in black on its fed page, in the points of
// that page (its short edge across), for a drawing of the fed page.
void drawAsFed(cairo_t* cr, const EnvelopePage& envelope);

// Every envelope one job's bytes feed from a PCL printer fed `medium`.
std::vector<EnvelopePage> envelopesOfJob(std::string_view jobBytes, const Medium& medium);

// The PDF of one envelope job's bytes as they would go to a PCL printer
// fed `medium`, its pages as fed: what a printer that takes PDF is sent
// in their place, with the code page 437 glyphs the person typed (the PC-8
// symbol set). Empty when the job prints nothing.
std::string pdfOfJobOn(std::string_view jobBytes, const Medium& medium);

// The same on COM-10, the printer's default medium.
std::string pdfOfJob(std::string_view jobBytes);

}  // namespace quimbrel::pcl
