#pragma once
// A picture of the envelope one job prints: a landscape #10 envelope
// (9.5 by 4.125 inches) with each address line where the job's commands put
// it, as a standalone SVG document.

#include <string>

#include "pcl/job_parser.h"

namespace quimbrel::virtual_printer {

// Drawing units are hundredths of an inch.
inline constexpr double envelopeWidth = 950;
inline constexpr double envelopeHeight = 412.5;
// Six lines per inch; every line end of the job moves down one line.
inline constexpr double lineHeight = 100.0 / 6;
// A column is 1/10 inch in both typefaces: Courier at 10 characters per inch,
// and the average width of a CG Times character.
inline constexpr double columnWidth = 10;

std::string envelopeSvg(const Job& job);

}  // namespace quimbrel::virtual_printer
