#pragma once
// The two fonts of the envelope job, drawn with installed stand-ins of the
// same design and metrics: Nimbus Mono PS for Courier and Nimbus Roman for
// CG Times, found through fontconfig. Both are set at 12 points.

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

// The glyph a code page 437 byte prints as, and its advance in points.
unsigned long glyphOf(Typeface typeface, unsigned char byte);
double advanceOf(Typeface typeface, unsigned char byte);

// The font options every drawing uses, matching those of scaledFont.
void setUnhintedFontOptions(cairo_t* cr);

}  // namespace quimbrel::pcl
