#pragma once
// The advances of CG Times as a PCL 5 printer sets them.

#include <optional>

namespace quimbrel::pcl {

inline constexpr double cgTimesPointSize = 12;

// The advance at 12 pt in 1/300 inch dots; nullopt for a character the
// face does not have.
std::optional<int> cgTimesAdvanceDots(char32_t character);

}  // namespace quimbrel::pcl
