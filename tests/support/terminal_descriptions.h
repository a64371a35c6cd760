#pragma once
// Terminal descriptions of the tests' own, as a user keeps them in
// ~/.terminfo or $TERMINFO: the place where anyone can hand the program a
// hostile one.

#include <filesystem>
#include <string>
#include <vector>

namespace quimbrel::testing {

// xterm-256color's description under `name`, its capabilities of the same
// names replaced by `capabilities` (terminfo source: "cup=\E[%p1%dH"),
// compiled by tic into `folder`. Throws when tic refuses it.
void compileDescription(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<std::string>& capabilities);

// Where the entry of `name` lies in `folder`, made or not.
std::filesystem::path descriptionPath(const std::filesystem::path& folder, const std::string& name);

}  // namespace quimbrel::testing
