#pragma once
// UTF-8 both ways, strictly: overlong forms, surrogates and code points
// beyond U+10FFFF are no UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace quimbrel::addresses {

std::optional<std::u32string> decodeUtf8(std::string_view text);

std::string encodeUtf8(std::u32string_view text);

}  // namespace quimbrel::addresses
