#include "installed_entries.h"

#include <filesystem>

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::testing {
namespace {

// A refused entry is still read and kept as the current terminal.
bool libraryTakes(const std::string& name) {
  int status = 0;
  const bool taken = setupterm(name.c_str(), -1, &status) == 0;
  if (TERMINAL* read = set_curterm(nullptr)) del_curterm(read);
  return taken;
}

}  // namespace

std::set<std::string> installedEntries() {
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
  std::erase_if(names, [](const std::string& name) { return !libraryTakes(name); });
  return names;
}

}  // namespace quimbrel::testing
