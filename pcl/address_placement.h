#pragma once
// Where the printed text of one envelope sits, measured as the post looks
// at an envelope: from its left and top edges, against the corners kept
// for the return address and the stamp and the area its machines read the
// address in (as the USPS gives it for letters: at least 1/2 in from the
// left and right edges and 5/8 in from the bottom, the top line at most
// 2 3/4 in above the bottom).

#include <cstddef>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

struct Area {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The upper left corner, the left half of the envelope and its top third.
Area returnAddressCorner(const LandscapePage& page);
// The upper right corner: a one-inch stamp an eighth of an inch from the
// edges, and that eighth around it.
Area stampCorner(const LandscapePage& page);
Area readArea(const LandscapePage& page);

struct AddressPlacement {
  int lines = 0;  // baselines with a printed character that is not a blank
  // The runs of text of the first and the last of them, in the envelope's
  // texts.
  std::size_t firstText = 0;
  std::size_t lastText = 0;
  double firstBaseline = 0;
  double lastBaseline = 0;
  double top = 0;     // of the first line's cell
  double bottom = 0;  // of the last line's cell
  double left = 0;    // of the first character that is not a blank, the leftmost
  double right = 0;   // of the last such character, the rightmost
  bool inReturnAddressCorner = false;
  bool inStampCorner = false;
  struct Sides {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
  };
  Sides outsideReadArea{};  // the sides of the read area the text crosses
};

AddressPlacement placementOf(const EnvelopePage& envelope);

}  // namespace quimbrel::pcl
