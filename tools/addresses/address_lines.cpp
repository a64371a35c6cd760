#include "tools/addresses/address_lines.h"

#include "tools/addresses/country_formats.h"
#include "tools/addresses/envelope.h"

namespace quimbrel::addresses {
namespace {

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

const CountryFormat& formatFor(std::string_view country, std::string_view home) {
  const CountryFormat* format = countryNamed(trimmed(country).empty() ? home : country);
  return format != nullptr ? *format : usualFormat();
}

}  // namespace

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string line = trimmed(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

bool isUsablePostalAddress(const AddressParts& parts) {
  for (const std::string* part : {&parts.postOfficeBox, &parts.street, &parts.street2, &parts.city, &parts.postalCode}) {
    if (part->find_first_not_of(" \t\r\n") != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> addressLines(const AddressParts& parts, std::string_view home) {
  const CityLines city = cityLines(formatFor(parts.country, home),
                                   {trimmed(parts.city), trimmed(parts.region), trimmed(parts.postalCode)});
  std::vector<std::string> street = linesOf(parts.street);
  append(street, linesOf(parts.street2));
  std::vector<std::string> above = linesOf(parts.name);
  append(above, linesOf(parts.organization));
  for (const std::string& line : city.aboveStreet) append(above, linesOf(line));
  append(above, linesOf(parts.postOfficeBox));
  std::vector<std::string> below;
  for (const std::string& line : city.belowStreet) append(below, linesOf(line));
  if (!isSameCountry(parts.country, home)) append(below, linesOf(parts.country));

  while (above.size() + street.size() + below.size() > envelopeLines && street.size() > 1) {
    street[street.size() - 2] += ", " + street.back();
    street.pop_back();
  }
  append(above, street);
  append(above, below);
  return above;
}

}  // namespace quimbrel::addresses
