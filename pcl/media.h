#pragma once
// The envelope pages a PCL 5 printer knows, and the page it lays the
// envelope job's text out on in landscape. The job selects no paper size,
// so the page is the medium the printer is given; COM-10 unless told.
//
// Each medium as the printer's technical reference gives it, in 1/300 inch
// dots: the physical page (short edge by long edge, whole dots) and the
// logical page's inset from the physical edge in portrait and in landscape;
// and the envelope's own size, in points, for the page a drawing takes.

#include <array>
#include <string>
#include <string_view>

namespace quimbrel::pcl {

struct Medium {
  std::string_view name;     // as the virtual printer's --media takes it: "com10"
  std::string_view title;    // as a reader calls it: "COM-10"
  std::string_view pwgName;  // the IPP media name of the same size
  int pageCode;              // the value of the printer's page size command
  int shortEdgeDots;
  int longEdgeDots;
  int portraitOffsetDots;
  int landscapeOffsetDots;
  double shortEdgePoints;
  double longEdgePoints;
};

inline constexpr double pointsPerDot = 72.0 / 300;
constexpr double inches(double value) { return value * 72; }
constexpr double millimetres(double value) { return value * 72 / 25.4; }

inline constexpr std::array<Medium, 5> envelopeMedia = {{
    {"com10", "COM-10", "na_number-10_4.125x9.5in", 81, 1237, 2850, 75, 60, inches(4.125), inches(9.5)},
    {"monarch", "Monarch", "na_monarch_3.875x7.5in", 80, 1162, 2250, 75, 60, inches(3.875), inches(7.5)},
    {"dl", "DL", "iso_dl_110x220mm", 90, 1299, 2598, 71, 59, millimetres(110), millimetres(220)},
    {"c5", "C5", "iso_c5_162x229mm", 91, 1913, 2704, 71, 59, millimetres(162), millimetres(229)},
    {"b5", "B5", "iso_b5_176x250mm", 100, 2078, 2952, 71, 59, millimetres(176), millimetres(250)},
}};

inline constexpr const Medium& com10 = envelopeMedia[0];

// nullptr when no envelope medium has this name.
const Medium* mediumNamed(std::string_view name);

// The names --media takes, for a usage text: "com10|monarch|dl|c5|b5".
std::string mediumNames();

// The page in landscape as the printer lays text out on it, in points from
// the top left corner of the page turned so that the text reads upright
// (the envelope's left and top edges).
struct LandscapePage {
  double width = 0;   // the long edge
  double height = 0;  // the short edge
  std::string_view mediumTitle{};
  // Where x 0 of the job lies: the logical page's landscape offset.
  double logicalLeft = 0;
  // No character may reach past this: the page width less the offset, the
  // right edge of the logical page and the default right margin.
  double printableRight = 0;
  double topMargin = 0;
  int textLines = 0;  // the default text length in lines at 12 pt, of the page in dots
  double firstBaseline = 0;
  double lastBaseline = 0;  // of the last line of the text length
};

inline constexpr double lineSpacing = 12;

// The printer's default vertical rules on every page: a top margin of half
// an inch, a text length of the page length less an inch, the first
// baseline three quarters of a line below the top margin.
LandscapePage landscapePage(const Medium& medium);

}  // namespace quimbrel::pcl
