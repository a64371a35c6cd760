#pragma once
// The parts of a postal address put into envelope lines, the same way for
// every reader.

#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

struct AddressParts {
  std::string name{};
  std::string organization{};
  std::string postOfficeBox{};
  std::string street{};
  std::string street2{};  // the extended address: flat, suite, care of
  std::string city{};
  std::string region{};
  std::string postalCode{};
  std::string country{};
};

// Spaces and tabs taken off both ends.
std::string trimmed(std::string_view text);

// "City, Region PostalCode", leaving out the separators of missing parts.
std::string cityLine(std::string_view city, std::string_view region, std::string_view postalCode);

// True when a post office box, a street, an extended address, a city or a
// postal code holds something: a region or a country alone leads a letter
// to no door.
bool isUsablePostalAddress(const AddressParts& parts);

// Name, organisation, post office box, street, extended address, the city
// line and the country, the empty ones left out.
std::vector<std::string> addressLines(const AddressParts& parts);

}  // namespace quimbrel::addresses
