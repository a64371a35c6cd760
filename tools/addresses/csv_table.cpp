#include "tools/addresses/csv_table.h"

#include <csv.h>

#include "tools/addresses/source_record.h"
#include "tools/addresses/utf8.h"

namespace quimbrel::addresses {
namespace {

struct RowCollector {
  std::vector<CsvRow> rows;
  CsvRow current;
  std::size_t lineEndsBefore = 0;  // in the text fed so far
};

void onField(void* data, std::size_t size, void* context) {
  auto& collector = *static_cast<RowCollector*>(context);
  collector.current.fields.emplace_back(static_cast<const char*>(data), size);
}

// Called at the line end that closes the row: the row started as many
// lines higher as its fields hold line ends.
void onRow(int, void* context) {
  auto& collector = *static_cast<RowCollector*>(context);
  std::size_t inside = 0;
  for (const std::string& field : collector.current.fields) inside += lineEndsIn(field);
  collector.current.line = collector.lineEndsBefore + 1 - inside;
  collector.rows.push_back(std::move(collector.current));
  collector.current = {};
}

// Owns the libcsv parser, so that every way out frees it.
class Parser {
 public:
  explicit Parser(char separator) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) throw InputError("out of memory");
    csv_set_delim(&parser_, static_cast<unsigned char>(separator));
  }
  ~Parser() { csv_free(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
};

// The header is row 0; the records are counted from 1 after it.
std::string rowName(const RowCollector& collector) {
  return collector.rows.empty() ? "the header" : "record " + std::to_string(collector.rows.size());
}

[[noreturn]] void failInside(csv_parser* parser, const RowCollector& collector) {
  const int error = csv_error(parser);
  throw InputError(rowName(collector) + " (line " + std::to_string(collector.lineEndsBefore + 1) + "): " +
                   (error == CSV_EPARSE ? "a quote inside an unquoted field or text after a closing quote"
                                        : csv_strerror(error)));
}

[[noreturn]] void failAtEnd(csv_parser* parser, const RowCollector& collector) {
  const int error = csv_error(parser);
  throw InputError(rowName(collector) + ": " +
                   (error == CSV_EPARSE ? "a quoted field is never closed" : csv_strerror(error)));
}

bool endsLine(std::string_view text, std::size_t at) {
  return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

}  // namespace

std::size_t lineEndsIn(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) count += endsLine(text, at) ? 1 : 0;
  return count;
}

char separatorOf(std::string_view text) {
  text = withoutByteOrderMark(text);
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',' ? 1 : 0;
    semicolons += c == ';' ? 1 : 0;
  }
  return semicolons > commas ? ';' : ',';
}

std::vector<CsvRow> readCsvRows(std::string_view text) {
  text = withoutByteOrderMark(text);
  Parser parser(separatorOf(text));
  RowCollector collector;
  // One byte at a time, so that a row knows the line it ends on.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (csv_parse(parser.get(), text.data() + at, 1, onField, onRow, &collector) != 1) failInside(parser.get(), collector);
    collector.lineEndsBefore += endsLine(text, at) ? 1 : 0;
  }
  if (csv_fini(parser.get(), onField, onRow, &collector) != 0) failAtEnd(parser.get(), collector);
  return std::move(collector.rows);
}

}  // namespace quimbrel::addresses
