#include "tools/addresses/csv_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/addresses/address_lines.h"
#include "tools/addresses/csv_table.h"
#include "tools/addresses/line_format.h"

namespace quimbrel::addresses {
namespace {

enum Role { Name, FirstName, MiddleName, LastName, Company, PoBox, Street, Street2, City, Region, PostalCode, Country,
            roleCount };
constexpr Role firstAddressRole = PoBox;

// Column names as they are compared: lower case, letters and digits only,
// so that "ZIP Code", "Zip-Code" and "zipcode" are one name.
std::string normalized(std::string_view name) {
  std::string result;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') result += static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) result += c;
  }
  return result;
}

struct RoleNames {
  Role role;
  std::vector<std::string_view> names;  // normalized
};

const std::vector<RoleNames> roleNames = {
    {Name, {"name", "fullname", "displayname", "contactname"}},
    {FirstName, {"firstname", "givenname"}},
    {MiddleName, {"middlename", "additionalname"}},
    {LastName, {"lastname", "familyname", "surname"}},
    {Company, {"company", "companyname", "organization", "organisation", "organizationname", "organization1name"}},
    {PoBox, {"pobox", "postofficebox"}},
    {Street, {"street", "streetaddress", "address", "address1", "addressline1", "street1"}},
    {Street2, {"address2", "addressline2", "street2", "extendedaddress"}},
    {City, {"city", "town", "locality"}},
    {Region, {"state", "region", "province", "county", "stateprovince", "stateorprovince"}},
    {PostalCode, {"zip", "zipcode", "postalcode", "postcode", "zippostalcode"}},
    {Country, {"country", "countryregion"}},
};

// Address columns come in sets: plain ("City"), numbered as an address
// book exports them ("Address 1 - City"), or for home and work.
enum Group { Plain, Numbered, Home, Work, groupCount };

struct Prefix {
  std::string_view text;  // normalized
  Group group;
};
const std::array<Prefix, 5> prefixes = {
    {{"", Plain}, {"address1", Numbered}, {"home", Home}, {"work", Work}, {"business", Work}}};

std::optional<Role> roleNamed(std::string_view name) {
  for (const RoleNames& entry : roleNames) {
    if (std::find(entry.names.begin(), entry.names.end(), name) != entry.names.end()) return entry.role;
  }
  return std::nullopt;
}

struct ColumnMap {
  // columns[group][role]: the column's index in the header.
  std::array<std::array<std::optional<std::size_t>, roleCount>, groupCount> columns{};
  std::array<std::optional<std::size_t>, groupCount> firstColumn{};  // of each group's address columns
};

void mapColumn(ColumnMap& map, std::string_view header, std::size_t index) {
  const std::string name = normalized(header);
  for (const Prefix& prefix : prefixes) {
    if (!name.starts_with(prefix.text) || name.size() == prefix.text.size()) continue;
    const std::optional<Role> role = roleNamed(std::string_view(name).substr(prefix.text.size()));
    if (!role) continue;
    std::optional<std::size_t>& column = map.columns[prefix.group][*role];
    if (!column) column = index;
    if (*role >= firstAddressRole && !map.firstColumn[prefix.group]) map.firstColumn[prefix.group] = index;
    return;
  }
}

ColumnMap mapColumns(const std::vector<std::string>& header) {
  ColumnMap map;
  for (std::size_t i = 0; i < header.size(); ++i) mapColumn(map, header[i], i);
  return map;
}

std::string fieldOf(const CsvRow& row, const std::optional<std::size_t>& column) {
  return column ? trimmed(row.fields[*column]) : std::string();
}

bool groupFilled(const ColumnMap& map, Group group, const CsvRow& row) {
  for (int role = firstAddressRole; role < roleCount; ++role) {
    if (!fieldOf(row, map.columns[group][role]).empty()) return true;
  }
  return false;
}

// The set the type asks for; by default the set that comes first in the
// header among those the row fills.
std::optional<Group> groupFor(const ColumnMap& map, AddressType type, const CsvRow& row) {
  if (type == AddressType::Home) return Home;
  if (type == AddressType::Work) return Work;
  std::optional<Group> chosen;
  for (int group = 0; group < groupCount; ++group) {
    const auto first = map.firstColumn[group];
    if (!first || !groupFilled(map, static_cast<Group>(group), row)) continue;
    if (!chosen || *first < *map.firstColumn[*chosen]) chosen = static_cast<Group>(group);
  }
  return chosen;
}

std::string personName(const ColumnMap& map, const CsvRow& row) {
  const auto& plain = map.columns[Plain];
  std::string name = fieldOf(row, plain[Name]);
  if (!name.empty()) return name;
  for (const Role part : {FirstName, MiddleName, LastName}) {
    const std::string text = fieldOf(row, plain[part]);
    if (!text.empty()) name += (name.empty() ? "" : " ") + text;
  }
  return name;
}

std::vector<std::string> usualLines(const ColumnMap& map, AddressType type, const CsvRow& row, std::string& problem) {
  const std::optional<Group> group = groupFor(map, type, row);
  if (!group || !groupFilled(map, *group, row)) {
    problem = "no postal address: the address columns are empty";
    return {};
  }
  const auto& columns = map.columns[*group];
  return addressLines({.name = personName(map, row),
                       .organization = fieldOf(row, map.columns[Plain][Company]),
                       .postOfficeBox = fieldOf(row, columns[PoBox]),
                       .street = fieldOf(row, columns[Street]),
                       .street2 = fieldOf(row, columns[Street2]),
                       .city = fieldOf(row, columns[City]),
                       .region = fieldOf(row, columns[Region]),
                       .postalCode = fieldOf(row, columns[PostalCode]),
                       .country = fieldOf(row, columns[Country])});
}

void checkHeader(const ColumnMap& map, AddressType type) {
  if (type == AddressType::Home && !map.firstColumn[Home]) throw InputError("the header has no Home address columns");
  if (type == AddressType::Work && !map.firstColumn[Work]) {
    throw InputError("the header has no Work or Business address columns");
  }
  for (const auto& first : map.firstColumn) {
    if (first) return;
  }
  throw InputError(
      "the header names no address columns (Street or Address, City, State or Region, ZIP or Postal Code, "
      "Country); name the columns of each line with --line");
}

bool blank(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return trimmed(f).empty(); });
}

}  // namespace

std::vector<SourceRecord> readCsv(std::string_view text, const CsvOptions& options) {
  const std::vector<CsvRow> rows = readCsvRows(text);
  if (rows.empty()) throw InputError("no header row");
  const std::vector<std::string>& header = rows.front().fields;
  std::vector<LineFormat> formats;
  for (const std::string& format : options.lineFormats) formats.push_back(parseLineFormat(format, header));
  const ColumnMap map = mapColumns(header);
  if (formats.empty()) checkHeader(map, options.type);

  std::vector<SourceRecord> records;
  for (std::size_t number = 1; number < rows.size(); ++number) {
    const CsvRow& row = rows[number];
    if (blank(row)) continue;
    SourceRecord record{.number = number, .line = row.line};
    if (row.fields.size() != header.size()) {
      record.problem = std::to_string(row.fields.size()) + " fields where the header has " +
                       std::to_string(header.size());
    } else if (formats.empty()) {
      record.lines = usualLines(map, options.type, row, record.problem);
    } else {
      record.lines = formattedLines(formats, row.fields);
      if (record.lines.empty()) record.problem = "every --line comes out empty";
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace quimbrel::addresses
