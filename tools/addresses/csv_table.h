#pragma once
// The rows of a CSV text as RFC 4180 has them: quoted fields, doubled
// quotes, line ends inside quotes, spaces around a field dropped, and comma
// or semicolon as the separator, whichever the header line uses. Read a
// byte at a time from the stream, so that a row of any length costs no
// more memory than the fields the envelope could use.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/addresses/text_input.h"

namespace quimbrel::addresses {

// More bytes than any field that can make an envelope line: the rest of a
// longer field is not kept.
constexpr std::size_t largestField = 10240;
// More columns than any address book exports.
constexpr std::size_t mostColumns = 4096;

struct CsvRow {
  std::size_t line = 0;             // the file line the row starts on
  std::vector<std::string> fields;  // the first mostColumns + 1 of them
  std::vector<bool> overlong;       // the field was longer than largestField
  std::size_t fieldCount = 0;       // all of them
};

// The separator the header line (the text up to its first line end outside
// quotes) uses more often: ';' or ','.
char separatorOf(std::string_view text);

class CsvRows {
 public:
  explicit CsvRows(TextStream& text) : text_(text) {}

  // The next row, the header first; false at the end. Blank lines are no
  // rows. Throws InputError for quoting that RFC 4180 does not allow (a
  // quote inside an unquoted field, text after a closing quote, a quote
  // never closed), naming the row it is in: the header, or record
  // `record`.
  bool next(CsvRow& row, std::size_t record);

 private:
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };

  int nextByte();
  void appendRun(State state);
  void endField(CsvRow& row);
  void endRow(CsvRow& row);
  [[noreturn]] void fail(std::size_t record, std::string_view what, bool withLine) const;

  TextStream& text_;
  char separator_ = 0;  // 0 until the header line is read
  std::string header_;  // the header line, read ahead to find the separator
  std::size_t headerAt_ = 0;
  std::string field_;
  bool fieldOverlong_ = false;
  std::size_t lineEnds_ = 0;
  bool afterCr_ = false;
};

}  // namespace quimbrel::addresses
