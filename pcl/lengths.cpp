#include "pcl/lengths.h"

#include <cstdio>

namespace quimbrel::pcl {
namespace {

std::string trimmed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string shown = text;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

}  // namespace

std::string points(double value) { return trimmed(value, 2); }

std::string inchesAndMillimetres(double value) {
  return trimmed(value / 72, 2) + " in (" + trimmed(value / 72 * 25.4, 1) + " mm)";
}

}  // namespace quimbrel::pcl
