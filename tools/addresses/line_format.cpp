#include "tools/addresses/line_format.h"

#include <algorithm>

#include "tools/addresses/address_lines.h"
#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  const std::string x = trimmed(a);
  const std::string y = trimmed(b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(p) == lower(q);
  });
}

std::size_t columnNamed(std::string_view name, std::string_view format, const std::vector<std::string>& header) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (sameName(header[i], name)) return i;
  }
  throw InputError("--line '" + std::string(format) + "': the header has no column \"" + trimmed(name) + "\"");
}

}  // namespace

LineFormat parseLineFormat(std::string_view format, const std::vector<std::string>& header) {
  LineFormat parsed;
  std::string literal;
  for (std::size_t at = 0; at < format.size(); ++at) {
    const std::string_view pair = format.substr(at, 2);
    if (format[at] != '{' || pair == "{{") {
      literal += format[at];
      at += (pair == "{{" || pair == "}}") ? 1 : 0;
      continue;
    }
    const std::size_t close = format.find('}', at);
    if (close == std::string_view::npos) {
      throw InputError("--line '" + std::string(format) + "': a brace is never closed");
    }
    if (!literal.empty()) parsed.pieces.push_back({.literal = std::move(literal)});
    literal.clear();
    parsed.pieces.push_back({.column = columnNamed(format.substr(at + 1, close - at - 1), format, header)});
    at = close;
  }
  if (!literal.empty()) parsed.pieces.push_back({.literal = std::move(literal)});
  return parsed;
}

std::vector<std::string> formattedLines(const std::vector<LineFormat>& formats,
                                        const std::vector<std::string>& fields) {
  std::vector<std::string> lines;
  for (const LineFormat& format : formats) {
    std::string line;
    bool anyColumn = false;
    bool anyFilled = false;
    for (const FormatPiece& piece : format.pieces) {
      if (!piece.column) {
        line += piece.literal;
        continue;
      }
      const std::string value = trimmed(fields[*piece.column]);
      anyColumn = true;
      anyFilled = anyFilled || !value.empty();
      line += value;
    }
    if (!anyFilled && anyColumn) continue;
    appendLinesOf(line, lines);
  }
  return lines;
}

}  // namespace quimbrel::addresses
