#include "tools/addresses/country_formats.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {
namespace {

constexpr CountryFormat countryFormats[] = {
#include "tools/addresses/country_formats.inc"
};

constexpr std::array<std::string_view, 4> placeholders = {"{city}", "{region}", "{postcode}", "{street}"};

// Every brace opens a placeholder that the lines know, and a {street} line
// holds nothing else.
constexpr bool isWellFormed(std::string_view lines) {
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] == '}') return false;
    if (lines[at] != '{') continue;
    bool known = false;
    for (const std::string_view placeholder : placeholders) {
      if (!lines.substr(at).starts_with(placeholder)) continue;
      known = placeholder != "{street}" ||
              ((at == 0 || lines[at - 1] == '\n') &&
               (at + placeholder.size() == lines.size() || lines[at + placeholder.size()] == '\n'));
      at += placeholder.size() - 1;
      break;
    }
    if (!known) return false;
  }
  return !lines.empty();
}

constexpr bool isCountryCode(std::string_view code) {
  return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

constexpr bool tableIsWellFormed() {
  for (std::size_t i = 0; i < std::size(countryFormats); ++i) {
    const CountryFormat& row = countryFormats[i];
    if (!isCountryCode(row.code) || row.names.empty() || !isWellFormed(row.lines)) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (countryFormats[j].code == row.code) return false;
    }
  }
  return true;
}
static_assert(tableIsWellFormed(), "a row of country_formats.inc has a bad code, no names or a bad format");

constexpr CountryFormat usual{"", "", "{city}, {region} {postcode}", ""};

// A character of a name as names are compared: Latin capitals in lower
// case; 0 for punctuation and spaces, which are left out.
char32_t foldedCharacter(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  return c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? 0 : c;
}

// A name as it is compared; plain ASCII, most names, without decoding.
std::string folded(std::string_view name) {
  std::string kept;
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    for (const char c : name) {
      if (const char32_t f = foldedCharacter(static_cast<char32_t>(c)); f != 0) kept += static_cast<char>(f);
    }
    return kept;
  }
  std::u32string characters;
  for (const char32_t c : decodeUtf8(name).value_or(std::u32string())) {
    if (const char32_t f = foldedCharacter(c); f != 0) characters += f;
  }
  return encodeUtf8(characters);
}

const std::unordered_map<std::string, const CountryFormat*>& countriesByName() {
  static const auto byName = [] {
    std::unordered_map<std::string, const CountryFormat*> names;
    for (const CountryFormat& row : countryFormats) {
      names.emplace(folded(row.code), &row);
      for (std::size_t start = 0; start <= row.names.size();) {
        const std::size_t bar = std::min(row.names.find('|', start), row.names.size());
        names.emplace(folded(row.names.substr(start, bar - start)), &row);
        start = bar + 1;
      }
    }
    return names;
  }();
  return byName;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view partNamed(std::string_view placeholder, const CityParts& parts) {
  if (placeholder == "{city}") return parts.city;
  if (placeholder == "{region}") return parts.region;
  return parts.postcode;
}

// One line of a format: each literal before a part is printed when the part
// is there and something stands before it.
std::string cityLine(std::string_view format, const CityParts& parts) {
  std::string line;
  std::size_t literalStart = 0;
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '{') continue;
    const std::size_t close = format.find('}', at);
    const std::string_view part = partNamed(format.substr(at, close + 1 - at), parts);
    if (!part.empty()) {
      if (!line.empty()) line.append(format.substr(literalStart, at - literalStart));
      line.append(part);
    }
    at = close;
    literalStart = close + 1;
  }
  return line;
}

}  // namespace

const CountryFormat* countryNamed(std::string_view name) {
  const auto& byName = countriesByName();
  const auto found = byName.find(folded(name));
  return found == byName.end() ? nullptr : found->second;
}

bool isSameCountry(std::string_view a, std::string_view b) {
  const std::string x = folded(a);
  const std::string y = folded(b);
  if (x.empty() || y.empty()) return false;
  const CountryFormat* first = countryNamed(a);
  const CountryFormat* second = countryNamed(b);
  return first != nullptr || second != nullptr ? first == second : x == y;
}

const CountryFormat& usualFormat() { return usual; }

void appendCityLines(const CountryFormat& format, const CityParts& given, bool aboveStreet,
                     std::vector<std::string>& lines) {
  const bool streetPlaced = format.lines.find("{street}") != std::string_view::npos;
  if (aboveStreet && !streetPlaced) return;
  const std::string_view prefix = format.postcodePrefix;
  // "28001 Madrid Madrid": a region that only repeats the city says nothing.
  const bool repeated = !given.region.empty() && sameIgnoringAsciiCase(given.region, given.city);
  const bool prefixed = given.postcode.empty() || prefix.empty() ||
                        sameIgnoringAsciiCase(std::string_view(given.postcode).substr(0, prefix.size()), prefix);
  const std::string prefixedCode = prefixed ? "" : std::string(prefix) + std::string(given.postcode);
  const CityParts parts{given.city, repeated ? std::string_view() : given.region,
                        prefixed ? given.postcode : std::string_view(prefixedCode)};
  bool below = !streetPlaced;
  for (std::size_t start = 0; start <= format.lines.size();) {
    const std::size_t end = std::min(format.lines.find('\n', start), format.lines.size());
    const std::string_view line = format.lines.substr(start, end - start);
    start = end + 1;
    if (line == "{street}") {
      below = true;
      continue;
    }
    if (below == aboveStreet) continue;
    std::string text = cityLine(line, parts);
    if (!text.empty()) lines.push_back(std::move(text));
  }
}

}  // namespace quimbrel::addresses
