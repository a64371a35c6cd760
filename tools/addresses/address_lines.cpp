#include "tools/addresses/address_lines.h"

#include <algorithm>

#include "tools/addresses/country_formats.h"
#include "tools/addresses/envelope.h"

namespace quimbrel::addresses {
namespace {

const CountryFormat& formatFor(std::string_view country, std::string_view home) {
  const CountryFormat* format = countryNamed(trimmedView(country).empty() ? home : country);
  return format != nullptr ? *format : usualFormat();
}

}  // namespace

// The loops are written out: find_first_of and its kin look each character
// up in the set with a call of their own, a cost every field pays.
std::string_view trimmedView(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  std::size_t end = text.size();
  while (end > first && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(first, end - first);
}

std::string trimmed(std::string_view text) { return std::string(trimmedView(text)); }

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void appendLinesOf(std::string_view text, std::vector<std::string>& lines) {
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line = trimmedView(text.substr(start, end - start));
    if (!line.empty()) lines.emplace_back(line);
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
}

bool isUsablePostalAddress(const AddressParts& parts) {
  for (const std::string_view part : {parts.postOfficeBox, parts.street, parts.street2, parts.city, parts.postalCode}) {
    if (!isBlank(part)) return true;
  }
  return false;
}

std::vector<std::string> addressLines(const AddressParts& parts, std::string_view home) {
  const CountryFormat& format = formatFor(parts.country, home);
  const CityParts city{trimmedView(parts.city), trimmedView(parts.region), trimmedView(parts.postalCode)};
  std::vector<std::string> lines;
  lines.reserve(envelopeLines + 2);
  appendLinesOf(parts.name, lines);
  appendLinesOf(parts.organization, lines);
  appendCityLines(format, city, true, lines);
  appendLinesOf(parts.postOfficeBox, lines);
  const std::size_t streetStart = lines.size();
  appendLinesOf(parts.street, lines);
  appendLinesOf(parts.street2, lines);
  std::size_t streetEnd = lines.size();
  appendCityLines(format, city, false, lines);
  if (!isSameCountry(parts.country, home)) appendLinesOf(parts.country, lines);

  while (lines.size() > envelopeLines && streetEnd - streetStart > 1) {
    lines[streetEnd - 2] += ", " + lines[streetEnd - 1];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(--streetEnd));
  }
  return lines;
}

}  // namespace quimbrel::addresses
