#pragma once
// The one-line report of a fatal error, as the bytes written to standard
// output: CR LF, the message, the module and the address, CR LF.

#include <string>

#include "errors/fatal_error.h"

namespace quimbrel {

inline constexpr std::string_view moduleName = "QUIMBREL";
inline constexpr std::string_view keyPromptText = "Hit any key to return to system";
inline constexpr std::string_view breakText = "*Break*";

std::string reportText(const FatalError& error);

}  // namespace quimbrel
