#pragma once
// What a reader makes of one record of an address file: its lines in UTF-8,
// or what is wrong with it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quimbrel::addresses {

struct SourceRecord {
  std::size_t number = 0;            // 1 for the first card or the first row after the header
  std::size_t line = 0;              // where the record starts in the file, 0 when not known
  std::vector<std::string> lines{};  // the address lines, none of them empty
  std::string problem{};             // empty for a good record
  // A contact without a postal address (a phone's card with a number
  // only): no envelope, and no fault either. `problem` says what it lacks.
  bool withoutAddress = false;
};

// The file as a whole cannot be read (no header, broken quoting, no card):
// no record of it can be trusted.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which of a contact's postal addresses makes the envelope.
enum class AddressType { Preferred, Home, Work };

struct ReadOptions {
  // CSV only: "{City}, {State} {ZIP}", one per envelope line; none for the
  // usual column names.
  std::vector<std::string> lineFormats{};
  // Home or Work: the address of that type (by the columns' prefix, "Home
  // City", or a type column, "Address 1 - Type"); Preferred: the first
  // address the record fills (in a vCard, the preferred one).
  AddressType type = AddressType::Preferred;
  // The sender's country: its addresses go without the country line.
  std::string home{};
};

// The records of one pass over a file, one at a time.
class RecordReader {
 public:
  virtual ~RecordReader() = default;
  // False at the end. Throws InputError when the file as a whole cannot
  // be read.
  virtual bool next(SourceRecord& record) = 0;
};

}  // namespace quimbrel::addresses
