#pragma once
// The names of the terminfo entries installed on this system.

#include <filesystem>
#include <set>
#include <string>

namespace quimbrel::testing {

inline std::set<std::string> installedEntries() {
  std::set<std::string> names;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder, error)) {
      // Entries lie one folder down, under a letter or its two hex digits.
      if (file.is_regular_file() && file.path().parent_path().filename().string().size() <= 2) {
        names.insert(file.path().filename().string());
      }
    }
  }
  return names;
}

}  // namespace quimbrel::testing
