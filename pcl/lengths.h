#pragma once
// Lengths as the listing writes them.

#include <string>

namespace quimbrel::pcl {

// Points to two decimals, without trailing zeros: 50.4, 105, 3.6.
std::string points(double value);

// A length given in points, in inches to two decimals and millimetres to
// one: "1.96 in (49.7 mm)".
std::string inchesAndMillimetres(double value);

}  // namespace quimbrel::pcl
