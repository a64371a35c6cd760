#include "pcl/media.h"

#include <cmath>

#include "pcl/joined_names.h"

namespace quimbrel::pcl {
namespace {

constexpr double topMarginPoints = 36;
constexpr double textLengthShortfall = 72;  // the page length less an inch
// Three quarters of a line lie above the baseline of the first one.
constexpr double firstBaselineDrop = 0.75 * lineSpacing;
// Dots turned into points leave rounding errors below this.
constexpr double pointTolerance = 1e-6;

}  // namespace

const Medium* mediumNamed(std::string_view name) {
  for (const Medium& medium : envelopeMedia) {
    if (medium.name == name) return &medium;
  }
  return nullptr;
}

std::string mediumNames() { return joinedNames(envelopeMedia); }

LandscapePage landscapePage(const Medium& medium) {
  LandscapePage page;
  page.width = medium.longEdgePoints;
  page.height = medium.shortEdgePoints;
  page.mediumTitle = medium.title;
  page.logicalLeft = medium.landscapeOffsetDots * pointsPerDot;
  page.printableRight = medium.longEdgeDots * pointsPerDot - page.logicalLeft;
  page.topMargin = topMarginPoints;
  const double pageLength = medium.shortEdgeDots * pointsPerDot;
  page.textLines = static_cast<int>(std::floor((pageLength - textLengthShortfall) / lineSpacing + pointTolerance));
  page.firstBaseline = page.topMargin + firstBaselineDrop;
  page.lastBaseline = page.firstBaseline + (page.textLines - 1) * lineSpacing;
  return page;
}

}  // namespace quimbrel::pcl
