#pragma once
// Shorter equivalents of terminal strings that are ECMA-48 control
// sequences, wherever a terminal that reads them as ECMA-48 says they are
// the same: two SGRs in a row as one, a count of 1 left to its default.

#include <string>
#include <string_view>

namespace quimbrel {

// `bytes` with every run of SGRs (CSI digits and semicolons, then m) that
// follow each other joined into one: ESC[30m ESC[47m is ESC[30;47m. An SGR
// without parameters stands for 0 once joined.
std::string joinedSgrs(std::string_view bytes);

// A cursor move, insert, delete or erase of one cell (CSI 1, then one of
// A B C D @ P X) without its count, which defaults to 1; any other string
// as it is.
std::string withDefaultCount(std::string bytes);

}  // namespace quimbrel
