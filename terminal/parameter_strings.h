#pragma once
// A terminfo string with parameters filled in, by the string's own little
// stack language (terminfo(5)): %p pushes a parameter, %d prints, %? %t %e
// %; choose, and so on. Done here rather than by the terminfo library,
// whose general expansion costs a few thousand instructions a string: the
// renderer weighs several moves for every run it draws.

#include <span>
#include <string>
#include <string_view>

namespace quimbrel {

// Strings in the terminfo manner, which push each parameter they use (%p);
// numbers only: a %s or %l, which would take a string parameter, sees an
// empty string. Padding marks ($<...>) are left in.
std::string withParameters(std::string_view capability, std::span<const int> parameters);

}  // namespace quimbrel
