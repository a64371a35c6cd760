#include "pcl/envelope_drawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <memory>
#include <numbers>
#include <stdexcept>

#include "pcl/address_placement.h"
#include "pcl/glyph_text.h"

namespace quimbrel::pcl {
namespace {

constexpr double pngPixelsPerPoint = 2;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(status));
}

Context contextOn(cairo_surface_t* surface) {
  check(cairo_surface_status(surface));
  Context cr(cairo_create(surface));
  setUnhintedFontOptions(cr.get());
  return cr;
}

// The bytes `from` to `to` of a text, each glyph where the printer's
// advances put it, and one cluster per byte, so that a PDF reader gets the
// characters back. A byte the symbol set prints nothing for is left out.
void showText(cairo_t* cr, const PlacedText& text, std::size_t from, std::size_t to) {
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  double x = text.x;
  for (std::size_t i = 0; i < to; ++i) {
    if (i >= from && text.characters[i] != 0) {
      const std::string character = utf8Of(text.characters[i]);
      utf8 += character;
      glyphs.push_back({glyphOf(text.font.typeface, text.characters[i]), x, text.baseline});
      clusters.push_back({static_cast<int>(character.size()), 1});
    }
    x += text.advances[i];
  }
  if (glyphs.empty()) return;
  cairo_set_scaled_font(cr, scaledFont(text.font.typeface));
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                         clusters.data(), static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

// What the printer prints.
void showPrinted(cairo_t* cr, const EnvelopePage& envelope) {
  for (const PlacedText& text : envelope.texts) showText(cr, text, 0, text.bytesPrinted);
}

void dashedRectangle(cairo_t* cr, const Area& area) {
  const double dash[] = {4, 3};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// The characters the printable right edge kept from printing, in red, and
// a red stroke on the edge where the line was cut.
void showCut(cairo_t* cr, const EnvelopePage& envelope) {
  cairo_set_source_rgb(cr, 0.8, 0, 0);
  for (const PlacedText& text : envelope.texts) {
    if (!cutAtRightEdge(text)) continue;
    showText(cr, text, text.bytesPrinted, text.bytes.size());
    cairo_move_to(cr, envelope.page.printableRight, text.baseline - 9);
    cairo_line_to(cr, envelope.page.printableRight, text.baseline + 3);
    cairo_stroke(cr);
  }
}

void drawPicture(cairo_t* cr, const EnvelopePage& envelope) {
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, envelope.page.width, envelope.page.height);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The corners the post keeps for the return address and the stamp.
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  dashedRectangle(cr, returnAddressCorner(envelope.page));
  dashedRectangle(cr, stampCorner(envelope.page));
  cairo_set_source_rgb(cr, 0, 0, 0);
  showPrinted(cr, envelope);
  showCut(cr, envelope);
}

std::string finished(Surface surface, Context cr, std::string& bytes) {
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return std::move(bytes);
}

}  // namespace

std::string envelopesPdf(const std::vector<EnvelopePage>& envelopes, PageTurn turn) {
  std::string bytes;
  const LandscapePage first = envelopes.empty() ? landscapePage(com10) : envelopes.front().page;
  Surface surface(cairo_pdf_surface_create_for_stream(appendTo, &bytes, first.width, first.height));
  Context cr = contextOn(surface.get());
  for (const EnvelopePage& envelope : envelopes) {
    if (turn == PageTurn::AsFed) {
      cairo_pdf_surface_set_size(surface.get(), envelope.page.height, envelope.page.width);
      drawAsFed(cr.get(), envelope);
    } else {
      cairo_pdf_surface_set_size(surface.get(), envelope.page.width, envelope.page.height);
      cairo_set_source_rgb(cr.get(), 0, 0, 0);
      showPrinted(cr.get(), envelope);
    }
    cairo_show_page(cr.get());
  }
  return finished(std::move(surface), std::move(cr), bytes);
}

// The landscape page's top edge lies along the fed page's left edge, and
// its left edge along the fed page's foot: the text reads upwards.
void drawAsFed(cairo_t* cr, const EnvelopePage& envelope) {
  cairo_save(cr);
  cairo_translate(cr, 0, envelope.page.width);
  cairo_rotate(cr, -std::numbers::pi / 2);
  cairo_set_source_rgb(cr, 0, 0, 0);
  showPrinted(cr, envelope);
  cairo_restore(cr);
}

std::string envelopeSvg(const EnvelopePage& envelope) {
  std::string bytes;
  Surface surface(cairo_svg_surface_create_for_stream(appendTo, &bytes, envelope.page.width + pictureOverhang,
                                                      envelope.page.height + pictureOverhang));
  Context cr = contextOn(surface.get());
  drawPicture(cr.get(), envelope);
  return finished(std::move(surface), std::move(cr), bytes);
}

std::string envelopePng(const EnvelopePage& envelope) {
  Surface surface(cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, static_cast<int>((envelope.page.width + pictureOverhang) * pngPixelsPerPoint),
      static_cast<int>((envelope.page.height + pictureOverhang) * pngPixelsPerPoint)));
  Context cr = contextOn(surface.get());
  cairo_scale(cr.get(), pngPixelsPerPoint, pngPixelsPerPoint);
  drawPicture(cr.get(), envelope);
  check(cairo_status(cr.get()));
  std::string bytes;
  check(cairo_surface_write_to_png_stream(surface.get(), appendTo, &bytes));
  return bytes;
}

std::vector<EnvelopePage> envelopesOfJob(std::string_view jobBytes, const Medium& medium) {
  std::vector<EnvelopePage> envelopes;
  for (const Job& job : parseJobs(jobBytes)) {
    for (EnvelopePage& envelope : layOutJob(job, medium).envelopes) envelopes.push_back(std::move(envelope));
  }
  return envelopes;
}

std::string pdfOfJobOn(std::string_view jobBytes, const Medium& medium) {
  const std::vector<EnvelopePage> envelopes = envelopesOfJob(jobBytes, medium);
  return envelopes.empty() ? std::string() : envelopesPdf(envelopes, PageTurn::AsFed);
}

std::string pdfOfJob(std::string_view jobBytes) { return pdfOfJobOn(jobBytes, com10); }

}  // namespace quimbrel::pcl
