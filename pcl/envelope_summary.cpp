#include "pcl/envelope_summary.h"

#include <span>
#include <string_view>
#include <vector>

#include "pcl/address_placement.h"
#include "pcl/glyph_text.h"
#include "pcl/lengths.h"

namespace quimbrel::pcl {
namespace {

constexpr const char* detailIndent = "    ";

// What the printer printed of a run.
std::string quoted(const PlacedText& text) {
  return quotedText(std::string_view(text.bytes).substr(0, text.bytesPrinted),
                    std::span(text.characters).first(text.bytesPrinted));
}

std::string baselines(const AddressPlacement& placement) {
  const std::string first = inchesAndMillimetres(placement.firstBaseline);
  if (placement.lines == 1) return "baseline " + first + " from the top edge";
  return "first baseline " + first + " from the top edge, last baseline " +
         inchesAndMillimetres(placement.lastBaseline);
}

std::string linesOf(const EnvelopePage& envelope, const AddressPlacement& placement) {
  const std::string first = quoted(envelope.texts[placement.firstText]);
  if (placement.lines == 1) return "1 line, " + first;
  return std::to_string(placement.lines) + " lines, " + first + " to " + quoted(envelope.texts[placement.lastText]);
}

// The sides of the read area the block crosses, each with how far it lies.
std::vector<std::string> readAreaMisses(const AddressPlacement& placement, const LandscapePage& page) {
  const AddressPlacement::Sides& outside = placement.outsideReadArea;
  std::vector<std::string> misses;
  if (outside.left)
    misses.push_back("its left edge " + inchesAndMillimetres(placement.left) + " from the left edge, under 1/2 in");
  if (outside.right) {
    misses.push_back("its right edge " + inchesAndMillimetres(page.width - placement.right) +
                     " from the right edge, under 1/2 in");
  }
  if (outside.top) {
    misses.push_back("its first line's top " + inchesAndMillimetres(page.height - placement.top) +
                     " above the bottom edge, over 2 3/4 in");
  }
  if (outside.bottom) {
    misses.push_back("its last line's foot " + inchesAndMillimetres(page.height - placement.bottom) +
                     " above the bottom edge, under 5/8 in");
  }
  return misses;
}

std::string verdict(const AddressPlacement& placement, const LandscapePage& page) {
  std::vector<std::string> faults;
  if (placement.inReturnAddressCorner) faults.push_back("reaches into the return-address corner (upper left)");
  if (placement.inStampCorner) faults.push_back("reaches into the stamp corner (upper right)");
  const std::vector<std::string> misses = readAreaMisses(placement, page);
  if (!misses.empty()) {
    std::string left = "leaves the area the post reads: ";
    for (std::size_t i = 0; i < misses.size(); ++i) left += (i > 0 ? "; " : "") + misses[i];
    faults.push_back(left);
  }
  if (faults.empty()) return std::string(detailIndent) + "inside the area the post reads, clear of both corners\n";
  std::string said;
  for (const std::string& fault : faults) said += detailIndent + fault + '\n';
  return said;
}

}  // namespace

std::string envelopeSummary(const EnvelopePage& envelope, int number) {
  const std::string name = "  envelope " + std::to_string(number) + " (" + std::string(envelope.page.mediumTitle) + ")";
  const AddressPlacement placement = placementOf(envelope);
  if (placement.lines == 0) return name + ": blank\n";
  return name + ": " + linesOf(envelope, placement) + "\n" + detailIndent + baselines(placement) + "\n" + detailIndent +
         "left edge of the text " + inchesAndMillimetres(placement.left) +
         " from the left edge, right edge of the longest line " + inchesAndMillimetres(placement.right) + "\n" +
         verdict(placement, envelope.page);
}

}  // namespace quimbrel::pcl
