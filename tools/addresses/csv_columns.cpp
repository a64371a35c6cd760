#include "tools/addresses/csv_columns.h"

#include <algorithm>
#include <string_view>

#include "tools/addresses/address_lines.h"

namespace quimbrel::addresses {
namespace {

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
    {PoBox, {"pobox", "postofficebox", "addresspobox"}},
    {Street, {"street", "streetaddress", "address", "address1", "addressline1", "street1"}},
    {Street2, {"address2", "addressline2", "street2", "extendedaddress"}},
    {Street3, {"address3", "addressline3", "street3"}},
    {City, {"city", "town", "locality"}},
    {Region, {"state", "region", "province", "county", "stateprovince", "stateorprovince"}},
    {PostalCode, {"zip", "zipcode", "postalcode", "postcode", "zippostalcode"}},
    {Country, {"country", "countryregion"}},
    {Type, {"type", "label"}},
};

struct Prefix {
  std::string_view text;  // normalized
  std::optional<AddressType> type;
};
const std::array<Prefix, 4> prefixes = {{{"home", AddressType::Home},
                                         {"work", AddressType::Work},
                                         {"business", AddressType::Work},
                                         {"other", std::nullopt}}};

std::optional<Role> roleNamed(std::string_view name) {
  for (const RoleNames& entry : roleNames) {
    if (std::find(entry.names.begin(), entry.names.end(), name) != entry.names.end()) return entry.role;
  }
  return std::nullopt;
}

struct Naming {
  std::string prefix;
  std::optional<AddressType> type;
  Role role;
};

// "address2city": the numbered prefix of an address book's export.
std::optional<Naming> numberedNaming(const std::string& name) {
  constexpr std::string_view word = "address";
  if (!name.starts_with(word)) return std::nullopt;
  const std::size_t end = name.find_first_not_of("0123456789", word.size());
  if (end == word.size() || end == std::string::npos) return std::nullopt;
  const std::optional<Role> role = roleNamed(std::string_view(name).substr(end));
  if (!role || *role < firstAddressRole) return std::nullopt;
  return Naming{name.substr(0, end), std::nullopt, *role};
}

std::optional<Naming> namingOf(std::string_view header) {
  const std::string name = normalized(header);
  if (const std::optional<Role> role = roleNamed(name); role && *role != Type) return Naming{"", std::nullopt, *role};
  if (std::optional<Naming> numbered = numberedNaming(name)) return numbered;
  for (const Prefix& prefix : prefixes) {
    if (!name.starts_with(prefix.text)) continue;
    const std::optional<Role> role = roleNamed(std::string_view(name).substr(prefix.text.size()));
    if (role && *role >= firstAddressRole && *role != Type) return Naming{std::string(prefix.text), prefix.type, *role};
  }
  return std::nullopt;
}

AddressColumns& groupOf(ColumnMap& map, const Naming& naming, std::size_t column) {
  for (AddressColumns& group : map.groups) {
    if (group.prefix == naming.prefix) return group;
  }
  map.groups.push_back({.prefix = naming.prefix, .fixedType = naming.type, .firstColumn = column});
  return map.groups.back();
}

bool filled(const AddressColumns& group, const CsvRow& row) {
  for (int role = firstAddressRole; role < Type; ++role) {
    const auto& column = group.columns[role];
    if (column && (row.overlong[*column] || !isBlank(row.fields[*column]))) {
      return true;
    }
  }
  return false;
}

// "Home", "* Work" (the primary one), "Home ::: Other": the types a type
// column gives.
bool typeColumnSays(const std::string& value, AddressType type) {
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t end = std::min(value.find(":::", start), value.size());
    const std::string word = normalized(value.substr(start, end - start));
    if (type == AddressType::Home && word == "home") return true;
    if (type == AddressType::Work && (word == "work" || word == "business")) return true;
    start = end + 3;
  }
  return false;
}

bool isOfType(const AddressColumns& group, AddressType type, const CsvRow& row) {
  if (type == AddressType::Preferred || group.fixedType == type) return true;
  const auto& typeColumn = group.columns[Type];
  return !group.fixedType && typeColumn && typeColumnSays(row.fields[*typeColumn], type);
}

}  // namespace

ColumnMap mapColumns(const std::vector<std::string>& header) {
  ColumnMap map;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::optional<Naming> naming = namingOf(header[i]);
    if (!naming) continue;
    if (naming->role < firstAddressRole) {
      if (!map.person[naming->role]) map.person[naming->role] = i;
      continue;
    }
    std::optional<std::size_t>& column = groupOf(map, *naming, i).columns[naming->role];
    if (!column) column = i;
  }
  // A set of a type column alone holds no address.
  std::erase_if(map.groups, [](const AddressColumns& group) {
    return std::none_of(group.columns.begin() + firstAddressRole, group.columns.begin() + Type,
                        [](const auto& column) { return column.has_value(); });
  });
  return map;
}

void checkHeader(const ColumnMap& map, AddressType type) {
  if (map.groups.empty()) {
    throw InputError(
        "the header names no address columns (Street or Address, City, State or Region, ZIP or Postal Code, "
        "Country); name the columns of each line with --line");
  }
  const bool typed = std::any_of(map.groups.begin(), map.groups.end(), [type](const AddressColumns& group) {
    return group.fixedType == type || (!group.fixedType && group.columns[Type]);
  });
  if (type == AddressType::Home && !typed) {
    throw InputError("the header has no Home address columns and no address type column");
  }
  if (type == AddressType::Work && !typed) {
    throw InputError("the header has no Work or Business address columns and no address type column");
  }
}

const AddressColumns* chosenGroup(const ColumnMap& map, AddressType type, const CsvRow& row) {
  for (const AddressColumns& group : map.groups) {
    if (isOfType(group, type, row) && filled(group, row)) return &group;
  }
  return nullptr;
}

}  // namespace quimbrel::addresses
