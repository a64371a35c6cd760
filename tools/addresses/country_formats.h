#pragma once
// Each country's order of the lines below the street, from the table of
// country_formats.inc, found by the names and codes that exports use.

#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

struct CountryFormat {
  std::string_view code;            // ISO 3166, "DE"
  std::string_view names;           // "DEU|Germany|Deutschland|Allemagne"
  std::string_view lines;           // "{postcode} {city}"
  std::string_view postcodePrefix;  // "L-", or empty
};

// The country of that name or code, compared without regard to case, spaces
// and dots ("U.S.A.", "usa"); nullptr for one the table lacks.
const CountryFormat* countryNamed(std::string_view name);

// True when both name a country and it is the same one: by the table, or
// by the names alone for a country it lacks.
bool isSameCountry(std::string_view a, std::string_view b);

// "{city}, {region} {postcode}": for a country the table lacks.
const CountryFormat& usualFormat();

struct CityParts {
  std::string_view city;
  std::string_view region;
  std::string_view postcode;
};

// The format's lines for those parts, the empty ones left out, added to
// `lines`: those above the street (Hungary's settlement) or those below it.
void appendCityLines(const CountryFormat& format, const CityParts& parts, bool aboveStreet,
                     std::vector<std::string>& lines);

}  // namespace quimbrel::addresses
