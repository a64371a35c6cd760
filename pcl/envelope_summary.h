#pragma once
// The listing's last word on each envelope: where its address block sits
// and whether the post can read it there.

#include <string>

#include "pcl/page_layout.h"

namespace quimbrel::pcl {

// Lines of the listing, each ended by a line end; `number` counts the
// envelopes of the job from 1.
std::string envelopeSummary(const EnvelopePage& envelope, int number);

}  // namespace quimbrel::pcl
