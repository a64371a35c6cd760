#include "pcl/address_placement.h"

#include <algorithm>
#include <optional>

namespace quimbrel::pcl {
namespace {

// A line's cell reaches three quarters of the line spacing above its
// baseline and a quarter below it.
constexpr double cellAscent = 0.75 * lineSpacing;
constexpr double cellDescent = 0.25 * lineSpacing;
constexpr double stampSize = inches(1);
constexpr double stampInset = inches(0.125);
constexpr double readAreaSides = inches(0.5);
constexpr double readAreaBottom = inches(0.625);
constexpr double readAreaTop = inches(2.75);  // above the bottom edge

bool isBlank(char32_t character) { return character == U' ' || character == U'\u00A0'; }

struct Ink {
  double left;
  double right;
};

// From the first printed character that is not a blank to the last.
std::optional<Ink> inkOf(const PlacedText& text) {
  std::optional<Ink> ink;
  double x = text.x;
  for (std::size_t i = 0; i < text.bytesPrinted; ++i) {
    if (text.characters[i] != 0 && !isBlank(text.characters[i])) {
      if (!ink) ink = Ink{x, x};
      ink->right = x + text.advances[i];
    }
    x += text.advances[i];
  }
  return ink;
}

bool overlaps(const Area& area, double left, double right, double baseline) {
  return left < area.right && right > area.left && baseline - cellAscent < area.bottom &&
         baseline + cellDescent > area.top;
}

}  // namespace

Area returnAddressCorner(const LandscapePage& page) { return {0, 0, page.width / 2, page.height / 3}; }

Area stampCorner(const LandscapePage& page) {
  const double corner = stampSize + 2 * stampInset;
  return {page.width - corner, 0, page.width, corner};
}

Area readArea(const LandscapePage& page) {
  return {readAreaSides, page.height - readAreaTop, page.width - readAreaSides, page.height - readAreaBottom};
}

AddressPlacement placementOf(const EnvelopePage& envelope) {
  AddressPlacement placement;
  const Area returnCorner = returnAddressCorner(envelope.page);
  const Area stamp = stampCorner(envelope.page);
  std::optional<double> lastBaseline;
  for (std::size_t i = 0; i < envelope.texts.size(); ++i) {
    const PlacedText& text = envelope.texts[i];
    const std::optional<Ink> ink = inkOf(text);
    if (!ink) continue;
    if (!lastBaseline) {
      placement = {.firstText = i, .firstBaseline = text.baseline, .left = ink->left, .right = ink->right};
    }
    if (lastBaseline != text.baseline) ++placement.lines;
    lastBaseline = text.baseline;
    placement.lastText = i;
    placement.firstBaseline = std::min(placement.firstBaseline, text.baseline);
    placement.lastBaseline = std::max(placement.lastBaseline, text.baseline);
    placement.left = std::min(placement.left, ink->left);
    placement.right = std::max(placement.right, ink->right);
    placement.inReturnAddressCorner =
        placement.inReturnAddressCorner || overlaps(returnCorner, ink->left, ink->right, text.baseline);
    placement.inStampCorner = placement.inStampCorner || overlaps(stamp, ink->left, ink->right, text.baseline);
  }
  if (placement.lines == 0) return placement;
  placement.top = placement.firstBaseline - cellAscent;
  placement.bottom = placement.lastBaseline + cellDescent;
  const Area area = readArea(envelope.page);
  placement.outsideReadArea = {
      .left = placement.left<area.left, .right = placement.right> area.right,
      .top = placement.top<area.top, .bottom = placement.bottom> area.bottom,
  };
  return placement;
}

}  // namespace quimbrel::pcl
