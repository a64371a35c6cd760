#include "tools/addresses/address_lines.h"

namespace quimbrel::addresses {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string cityLine(std::string_view city, std::string_view region, std::string_view postalCode) {
  std::string line = trimmed(city);
  const std::string regionText = trimmed(region);
  const std::string codeText = trimmed(postalCode);
  if (!regionText.empty()) line += (line.empty() ? "" : ", ") + regionText;
  if (!codeText.empty()) line += (line.empty() ? "" : " ") + codeText;
  return line;
}

bool isUsablePostalAddress(const AddressParts& parts) {
  for (const std::string* part : {&parts.postOfficeBox, &parts.street, &parts.street2, &parts.city, &parts.postalCode}) {
    if (!trimmed(*part).empty()) return true;
  }
  return false;
}

std::vector<std::string> addressLines(const AddressParts& parts) {
  std::vector<std::string> lines;
  for (const std::string& line :
       {trimmed(parts.name), trimmed(parts.organization), trimmed(parts.postOfficeBox), trimmed(parts.street),
        trimmed(parts.street2), cityLine(parts.city, parts.region, parts.postalCode), trimmed(parts.country)}) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace quimbrel::addresses
