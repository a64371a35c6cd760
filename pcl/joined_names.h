#pragma once
// The names of a table's rows as an option's usage lists them.

#include <string>

namespace quimbrel::pcl {

// "com10|monarch|dl" from rows with a `name`.
template <typename Rows>
std::string joinedNames(const Rows& rows) {
  std::string names;
  for (const auto& row : rows) {
    if (!names.empty()) names += '|';
    names += row.name;
  }
  return names;
}

}  // namespace quimbrel::pcl
