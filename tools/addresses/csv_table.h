#pragma once
// The rows of a CSV text, read with libcsv: quoted fields, doubled quotes,
// line ends inside quotes, a UTF-8 byte order mark, and comma or semicolon
// as the separator, whichever the header line uses.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::addresses {

struct CsvRow {
  std::size_t line = 0;  // the file line the row starts on
  std::vector<std::string> fields;
};

// The separator the header line (the text up to its first line end outside
// quotes) uses more often: ';' or ','.
char separatorOf(std::string_view text);

// Every row, the header first; blank lines are no rows. Throws InputError
// for quoting that RFC 4180 does not allow (a quote inside an unquoted
// field, text after a closing quote, a quote never closed).
std::vector<CsvRow> readCsvRows(std::string_view text);

// The number of line ends (LF, CR LF or a lone CR) in a text.
std::size_t lineEndsIn(std::string_view text);

}  // namespace quimbrel::addresses
