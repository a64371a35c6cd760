#include "pcl/printer_fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>

#include "pcl/glyph_text.h"
#include "pcl/symbol_sets.h"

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
  std::map<char32_t, unsigned long> glyphs{};  // of every character of every symbol set
};

unsigned long glyphIndex(cairo_scaled_font_t* font, char32_t character) {
  const std::string utf8 = utf8Of(character);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
                                   nullptr, nullptr);
  const unsigned long index = count > 0 ? glyphs[0].index : 0;
  cairo_glyph_free(glyphs);
  return index;
}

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
  for (const SymbolSetName& set : symbolSetNames) {
    for (int byte = 0x20; byte < 0x100; ++byte) {
      const std::optional<char32_t> character = characterOf(set.set, static_cast<std::uint8_t>(byte));
      if (character && !loaded.glyphs.contains(*character))
        loaded.glyphs.emplace(*character, glyphIndex(loaded.font, *character));
    }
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

unsigned long glyphOf(Typeface typeface, char32_t character) {
  const std::map<char32_t, unsigned long>& glyphs = loaded(typeface).glyphs;
  const auto found = glyphs.find(character);
  return found == glyphs.end() ? 0 : found->second;
}

void setUnhintedFontOptions(cairo_t* cr) { cairo_set_font_options(cr, unhintedOptions().get()); }

}  // namespace quimbrel::pcl

#if defined(__SANITIZE_ADDRESS__)
// fontconfig drops a few blocks while it parses its configuration and
// never frees them; they are its own, once per process, so the leak
// checker is told to let them be.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
