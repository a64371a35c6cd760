#pragma once
// --line formats: text with column names in braces, "{City}, {State} {ZIP}".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

struct FormatPiece {
  std::string literal{};                // when column is empty
  std::optional<std::size_t> column{};  // the header column it names
};

struct LineFormat {
  std::vector<FormatPiece> pieces;
};

// Column names are matched without regard to case or surrounding spaces;
// "{{" stands for a brace. Throws InputError for a name the header lacks
// or a brace never closed.
LineFormat parseLineFormat(std::string_view format, const std::vector<std::string>& header);

// The lines of one row: each format's text split at its line ends, trimmed;
// a line whose columns are all empty is left out, and so is one that comes
// out empty.
std::vector<std::string> formattedLines(const std::vector<LineFormat>& formats, const std::vector<std::string>& fields);

}  // namespace quimbrel::addresses
