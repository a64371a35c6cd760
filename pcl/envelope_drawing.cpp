#include "pcl/envelope_drawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <memory>
#include <stdexcept>

#include "pcl/glyph_text.h"

namespace quimbrel::pcl {
namespace {

constexpr double stampSize = 72;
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

// The text with each glyph where the printer's advances put it, and one
// cluster per byte, so that a PDF reader gets the characters back.
void showText(cairo_t* cr, const PlacedText& text) {
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  double x = text.x;
  for (std::size_t i = 0; i < text.bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text.bytes[i]);
    const std::string glyph = glyphUtf8(byte);
    utf8 += glyph;
    glyphs.push_back({glyphOf(text.font.typeface, byte), x, text.baseline});
    clusters.push_back({static_cast<int>(glyph.size()), 1});
    x += text.advances[i];
  }
  cairo_set_scaled_font(cr, scaledFont(text.font.typeface));
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                         clusters.data(), static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

void showTexts(cairo_t* cr, const EnvelopePage& envelope) {
  for (const PlacedText& text : envelope.texts) showText(cr, text);
}

void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_line_to(cr, x3, y3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A red arrowhead just outside the edge a text leaves the envelope by.
void markRunOff(cairo_t* cr, const PlacedText& text, const LandscapePage& page) {
  cairo_set_source_rgb(cr, 0.8, 0, 0);
  if (text.offBottom != RunOff::None) {
    const double x = std::min(text.x, page.width - 8);
    triangle(cr, x, page.height + 2, x + 8, page.height + 2, x + 4, page.height + 8);
  } else if (text.offRight != RunOff::None) {
    const double y = text.baseline - 4;
    triangle(cr, page.width + 2, y - 4, page.width + 2, y + 4, page.width + 8, y);
  }
}

void drawPicture(cairo_t* cr, const EnvelopePage& envelope) {
  const double envelopeWidth = envelope.page.width;
  const double envelopeHeight = envelope.page.height;
  const double width = envelopeWidth + pictureOverhang;
  const double height = envelopeHeight + pictureOverhang;
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, envelopeWidth, envelopeHeight);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The stamp goes in the top right corner.
  const double dash[] = {4, 3};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_rectangle(cr, envelopeWidth - stampSize - 9, 9, stampSize, stampSize);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  // Text on the envelope in black; what runs off it in red, on the margin
  // of the picture around it.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, envelopeWidth, envelopeHeight);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  showTexts(cr, envelope);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_rectangle(cr, 0, 0, envelopeWidth, envelopeHeight);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.8, 0, 0);
  for (const PlacedText& text : envelope.texts) {
    if (text.offRight != RunOff::None || text.offBottom != RunOff::None) showText(cr, text);
  }
  cairo_restore(cr);
  for (const PlacedText& text : envelope.texts) markRunOff(cr, text, envelope.page);
}

std::string finished(Surface surface, Context cr, std::string& bytes) {
  check(cairo_status(cr.get()));
  cr.reset();
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return std::move(bytes);
}

}  // namespace

std::string envelopesPdf(const std::vector<EnvelopePage>& envelopes) {
  std::string bytes;
  const LandscapePage first = envelopes.empty() ? landscapePage(com10) : envelopes.front().page;
  Surface surface(cairo_pdf_surface_create_for_stream(appendTo, &bytes, first.width, first.height));
  Context cr = contextOn(surface.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  for (const EnvelopePage& envelope : envelopes) {
    cairo_pdf_surface_set_size(surface.get(), envelope.page.width, envelope.page.height);
    showTexts(cr.get(), envelope);
    cairo_show_page(cr.get());
  }
  return finished(std::move(surface), std::move(cr), bytes);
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
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                             static_cast<int>((envelope.page.width + pictureOverhang) * pngPixelsPerPoint),
                                             static_cast<int>((envelope.page.height + pictureOverhang) * pngPixelsPerPoint)));
  Context cr = contextOn(surface.get());
  cairo_scale(cr.get(), pngPixelsPerPoint, pngPixelsPerPoint);
  drawPicture(cr.get(), envelope);
  check(cairo_status(cr.get()));
  std::string bytes;
  check(cairo_surface_write_to_png_stream(surface.get(), appendTo, &bytes));
  return bytes;
}

std::string pdfOfJobOn(std::string_view jobBytes, const Medium& medium) {
  std::vector<EnvelopePage> envelopes;
  for (const Job& job : parseJobs(jobBytes)) {
    for (EnvelopePage& envelope : layOutJob(job, medium).envelopes) envelopes.push_back(std::move(envelope));
  }
  return envelopes.empty() ? std::string() : envelopesPdf(envelopes);
}

std::string pdfOfJob(std::string_view jobBytes) { return pdfOfJobOn(jobBytes, com10); }

}  // namespace quimbrel::pcl
