#pragma once
// The names of the terminfo entries installed on this system that the
// terminfo library itself takes as terminals: what the program's reading
// is compared with the library's on. The library refuses some installed
// entries (hardcopy terminals among them), and which ones a machine has
// depends on the packages it carries.

#include <set>
#include <string>

namespace quimbrel::testing {

std::set<std::string> installedEntries();

}  // namespace quimbrel::testing
