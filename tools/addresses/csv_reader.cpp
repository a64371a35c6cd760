#include "tools/addresses/csv_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/addresses/address_lines.h"
#include "tools/addresses/csv_columns.h"
#include "tools/addresses/csv_table.h"
#include "tools/addresses/line_format.h"

namespace quimbrel::addresses {
namespace {

// The fields of a row that a record reads; reading one that was too long
// to keep makes the record bad.
class RowFields {
 public:
  RowFields(const CsvRow& row, const std::vector<std::string>& header) : row_(row), header_(header) {}

  std::string_view operator()(const std::optional<std::size_t>& column) {
    if (!column) return "";
    if (row_.overlong[*column] && problem.empty()) {
      problem = "the field of column \"" + trimmed(header_[*column]) + "\" is longer than " +
                std::to_string(largestField) + " bytes, more than an envelope holds";
    }
    return trimmedView(row_.fields[*column]);
  }

  std::string problem;

 private:
  const CsvRow& row_;
  const std::vector<std::string>& header_;
};

bool blank(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return isBlank(f); }) &&
         std::none_of(row.overlong.begin(), row.overlong.end(), [](bool b) { return b; });
}

std::string typeName(AddressType type) {
  return type == AddressType::Home ? "home" : type == AddressType::Work ? "work" : "postal";
}

class CsvRecords : public RecordReader {
 public:
  CsvRecords(TextStream& text, const ReadOptions& options) : rows_(text), options_(options) {
    CsvRow headerRow;
    if (!rows_.next(headerRow, 0)) throw InputError("no header row");
    if (headerRow.fieldCount > mostColumns) {
      throw InputError("the header has more than " + std::to_string(mostColumns) + " columns");
    }
    for (std::size_t i = 0; i < headerRow.fields.size(); ++i) {
      if (headerRow.overlong[i]) {
        throw InputError("the header's column " + std::to_string(i + 1) + " is longer than " +
                         std::to_string(largestField) + " bytes");
      }
    }
    header_ = std::move(headerRow.fields);
    for (const std::string& format : options.lineFormats) formats_.push_back(parseLineFormat(format, header_));
    map_ = mapColumns(header_);
    if (formats_.empty()) checkHeader(map_, options.type);
  }

  bool next(SourceRecord& record) override {
    for (;;) {
      ++number_;
      if (!rows_.next(row_, number_)) return false;
      if (!blank(row_)) break;
    }
    record = {.number = number_, .line = row_.line};
    if (row_.fieldCount != header_.size()) {
      record.problem =
          std::to_string(row_.fieldCount) + " fields where the header has " + std::to_string(header_.size());
      return true;
    }
    RowFields field(row_, header_);
    if (formats_.empty()) {
      readUsualLines(field, record);
    } else {
      for (const LineFormat& format : formats_) {
        for (const FormatPiece& piece : format.pieces) field(piece.column);
      }
      record.lines = formattedLines(formats_, row_.fields);
      if (record.lines.empty()) record.problem = "every --line comes out empty";
    }
    if (!field.problem.empty()) record = {.number = record.number, .line = record.line, .problem = field.problem};
    return true;
  }

 private:
  void readUsualLines(RowFields& field, SourceRecord& record) {
    const AddressColumns* group = chosenGroup(map_, options_.type, row_);
    if (group == nullptr) {
      record.withoutAddress = true;
      record.problem = "no " + typeName(options_.type) + " address";
      return;
    }
    const auto& columns = group->columns;
    const std::string name = personName(field);
    // Street 3, where an export has it, goes on below Address 2.
    const std::string street2 = columns[Street3]
                                    ? std::string(field(columns[Street2])) + "\n" + std::string(field(columns[Street3]))
                                    : std::string(field(columns[Street2]));
    record.lines = addressLines({.name = name,
                                 .organization = field(map_.person[Company]),
                                 .postOfficeBox = field(columns[PoBox]),
                                 .street = field(columns[Street]),
                                 .street2 = street2,
                                 .city = field(columns[City]),
                                 .region = field(columns[Region]),
                                 .postalCode = field(columns[PostalCode]),
                                 .country = field(columns[Country])},
                                options_.home);
  }

  std::string personName(RowFields& field) const {
    std::string name(field(map_.person[Name]));
    if (!name.empty()) return name;
    for (const Role part : {FirstName, MiddleName, LastName}) {
      const std::string_view text = field(map_.person[part]);
      if (!text.empty()) name.append(name.empty() ? "" : " ").append(text);
    }
    return name;
  }

  CsvRows rows_;
  const ReadOptions& options_;
  std::vector<std::string> header_;
  std::vector<LineFormat> formats_;
  ColumnMap map_;
  CsvRow row_;
  std::size_t number_ = 0;
};

}  // namespace

std::unique_ptr<RecordReader> csvRecords(TextStream& text, const ReadOptions& options) {
  return std::make_unique<CsvRecords>(text, options);
}

}  // namespace quimbrel::addresses
