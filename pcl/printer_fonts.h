#pragma once
// The two fonts of the envelope job, drawn with installed stand-ins of the
// same design and metrics: Nimbus Mono PS for Courier and Nimbus Roman for
// CG Times, found through fontconfig. Both are set at 12 points; each glyph
// is placed where the printer's own advances put it, never the stand-in's.

#include <cairo.h>

namespace quimbrel::pcl {

enum class Typeface { Courier, CgTimes };

inline constexpr double fontSize = 12;

const char* typefaceName(Typeface typeface);

// Loads both fonts now, so that a missing one is found before any work;
// throws std::runtime_error naming it.
void loadFonts();

// The font at 12 points with unhinted metrics, so that advances are the
// font's own. Loaded once; throws std::runtime_error when the stand-in is
// not installed.
cairo_scaled_font_t* scaledFont(Typeface typeface);

// The glyph of a character the symbol sets print, in the stand-in; 0 (the
// empty glyph) for any other.
unsigned long glyphOf(Typeface typeface, char32_t character);

// The font options every drawing uses, matching those of scaledFont.
void setUnhintedFontOptions(cairo_t* cr);

}  // namespace quimbrel::pcl
