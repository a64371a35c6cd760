#pragma once
// Which CSV columns hold which part of an address, by the usual English
// names and the prefixes of address books' exports ("Home City",
// "Business Street 2", "Address 1 - Postal Code" with its "Address 1 -
// Type").

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/addresses/csv_table.h"
#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {

// clang-format off
enum Role { Name, FirstName, MiddleName, LastName, Company, PoBox, Street, Street2, Street3, City, Region, PostalCode,
            Country, Type, roleCount };
// clang-format on
constexpr Role firstAddressRole = PoBox;

// One set of address columns: plain ("City"), of a prefix ("Home City"),
// or numbered ("Address 2 - City").
struct AddressColumns {
  std::string prefix;                    // as compared: "home", "address2"
  std::optional<AddressType> fixedType;  // Home or Work by the prefix
  std::array<std::optional<std::size_t>, roleCount> columns{};
  std::size_t firstColumn = 0;  // the first of its address columns
};

struct ColumnMap {
  std::array<std::optional<std::size_t>, roleCount> person{};  // Name to Company
  std::vector<AddressColumns> groups;                          // in the header's order
};

ColumnMap mapColumns(const std::vector<std::string>& header);

// Throws InputError when the header has no address columns, or none of
// the type asked for (by prefix or by a type column).
void checkHeader(const ColumnMap& map, AddressType type);

// The set of the type asked for that comes first in the header among those
// the row fills; nullptr when there is none.
const AddressColumns* chosenGroup(const ColumnMap& map, AddressType type, const CsvRow& row);

}  // namespace quimbrel::addresses
