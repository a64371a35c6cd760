#include "pcl/printer_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/cp437.h"
#include "pcl/glyph_text.h"

namespace quimbrel::pcl {
namespace {

const char* standInFamily(Typeface typeface) {
  return typeface == Typeface::Courier ? "Nimbus Mono PS" : "Nimbus Roman";
}

struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> unhintedOptions() {
  std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  return options;
}

// The regular face of the stand-in family, refused when fontconfig can
// only offer some other family in its place.
FcPattern* matchFamily(const char* family) {
  FcPattern* wanted = FcPatternCreate();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(wanted, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  FcChar8* found = nullptr;
  if (match == nullptr || FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(found)) != family) {
    if (match != nullptr) FcPatternDestroy(match);
    throw std::runtime_error(std::string("the font ") + family + " is not installed (Debian package fonts-urw-base35)");
  }
  return match;
}

struct LoadedFont {
  cairo_scaled_font_t* font = nullptr;
  std::array<unsigned long, 256> glyphs{};
  std::array<double, 256> advances{};
};

LoadedFont load(Typeface typeface) {
  FcPattern* pattern = matchFamily(standInFamily(typeface));
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, fontSize, fontSize);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  LoadedFont loaded;
  loaded.font = cairo_scaled_font_create(face, &size, &identity, unhintedOptions().get());
  cairo_font_face_destroy(face);
  if (cairo_scaled_font_status(loaded.font) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("the font ") + standInFamily(typeface) + " cannot be loaded");
  }
  for (int byte = 0; byte < 256; ++byte) {
    const std::string utf8 = glyphUtf8(static_cast<unsigned char>(byte));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(loaded.font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                     nullptr, nullptr, nullptr);
    if (count > 0) {
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(loaded.font, glyphs, 1, &extents);
      loaded.glyphs[static_cast<std::size_t>(byte)] = glyphs[0].index;
      loaded.advances[static_cast<std::size_t>(byte)] = extents.x_advance;
    }
    cairo_glyph_free(glyphs);
  }
  return loaded;
}

const LoadedFont& loaded(Typeface typeface) {
  static const LoadedFont courier = load(Typeface::Courier);
  static const LoadedFont cgTimes = load(Typeface::CgTimes);
  return typeface == Typeface::Courier ? courier : cgTimes;
}

}  // namespace

const char* typefaceName(Typeface typeface) { return typeface == Typeface::Courier ? "Courier" : "CG Times"; }

void loadFonts() { loaded(Typeface::Courier); }

cairo_scaled_font_t* scaledFont(Typeface typeface) { return loaded(typeface).font; }

unsigned long glyphOf(Typeface typeface, unsigned char byte) { return loaded(typeface).glyphs[byte]; }

double advanceOf(Typeface typeface, unsigned char byte) { return loaded(typeface).advances[byte]; }

void setUnhintedFontOptions(cairo_t* cr) { cairo_set_font_options(cr, unhintedOptions().get()); }

}  // namespace quimbrel::pcl

#if defined(__SANITIZE_ADDRESS__)
// fontconfig drops a few blocks while it parses its configuration and
// never frees them; they are its own, once per process, so the leak
// checker is told to let them be.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
