#pragma once
// Address lines from a CSV file with a header row: by the usual English
// column names, or by formats that name the columns.

#include <string>
#include <string_view>
#include <vector>

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {

struct CsvOptions {
  // "{City}, {State} {ZIP}": one per envelope line; none for the usual names.
  std::vector<std::string> lineFormats{};
  // Home or Work picks the columns of that prefix ("Home City", "Business
  // Street"); Preferred the first set of address columns that the row fills.
  AddressType type = AddressType::Preferred;
};

// One record per row after the header, blank rows (every field empty) left
// out. Throws InputError when the file cannot be read or the header lacks
// the columns asked for.
std::vector<SourceRecord> readCsv(std::string_view text, const CsvOptions& options);

}  // namespace quimbrel::addresses
