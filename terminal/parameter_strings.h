#pragma once
// A terminfo string with parameters filled in, by the string's own little
// stack language (terminfo(5)): %p pushes a parameter, %d prints, %? %t %e
// %; choose, and so on. Done here rather than by the terminfo library,
// whose general expansion costs a few thousand instructions a string: the
// renderer weighs several moves for every run it draws.
//
// The strings come from a terminal description anyone can write, so the
// expansion is bounded: arithmetic wraps, division by 0 gives 0, a width or
// precision over 10,000 is dropped as the terminfo library drops it, and
// an expansion longer than any terminal's string is refused.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quimbrel {

// Far beyond the longest string a terminal takes, and within the widths
// the language allows.
inline constexpr std::size_t longestExpansion = 16384;

// Numbers only: a string that takes a string parameter (%s, %l) is
// refused (nullopt), as is one whose expansion would be longer than
// longestExpansion. A string that pushes no parameter (%p) is in the
// manner of termcap: its codes take the parameters from the stack in
// order. Padding marks ($<...>) are left in.
std::optional<std::string> withParameters(std::string_view capability, std::span<const int> parameters);

// The fewest bytes `capability` expands to, whatever its numbers, where
// that is plain to see: text, %i, %p1 to %p9 and %d print the text and a
// digit at least for each %d. Any other code may print less or skip
// text, and padding is taken out: 0 for those.
std::size_t fewestExpandedBytes(std::string_view capability);

}  // namespace quimbrel
