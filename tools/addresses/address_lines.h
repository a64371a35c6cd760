#pragma once
// The parts of a postal address put into envelope lines, the same way for
// every reader.

#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

// Views of the reader's own text, which outlives the call it is made for.
struct AddressParts {
  std::string_view name{};
  std::string_view organization{};
  std::string_view postOfficeBox{};
  std::string_view street{};
  std::string_view street2{};  // the extended address: flat, suite, care of
  std::string_view city{};
  std::string_view region{};
  std::string_view postalCode{};
  std::string_view country{};
};

// Spaces and tabs taken off both ends.
std::string trimmed(std::string_view text);
std::string_view trimmedView(std::string_view text);

// True when the text holds nothing but spaces, tabs and line ends.
bool isBlank(std::string_view text);

// The lines of a text split at its line ends (LF, CR LF, a lone CR), each
// trimmed, the empty ones left out, added to `lines`.
void appendLinesOf(std::string_view text, std::vector<std::string>& lines);

// True when a post office box, a street, an extended address, a city or a
// postal code holds something: a region or a country alone leads a letter
// to no door.
bool isUsablePostalAddress(const AddressParts& parts);

// Name, organisation, post office box, street, extended address, the city
// lines in the order of the address's country (of `home` when it names
// none; "City, Region PostalCode" for a country the formats lack) and the
// country, unless it is `home`. While there are more than five lines, the
// extended address is joined to the street line with ", ".
std::vector<std::string> addressLines(const AddressParts& parts, std::string_view home);

}  // namespace quimbrel::addresses
