#pragma once
// What a reader makes of one record of an address file: its lines in UTF-8,
// or what is wrong with it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quimbrel::addresses {

struct SourceRecord {
  std::size_t number = 0;          // 1 for the first card or the first row after the header
  std::size_t line = 0;            // where the record starts in the file, 0 when not known
  std::vector<std::string> lines{};  // the address lines, none of them empty
  std::string problem{};           // empty for a good record
};

// The file as a whole cannot be read (no header, broken quoting, no card):
// no record of it can be trusted.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which of a contact's postal addresses makes the envelope.
enum class AddressType { Preferred, Home, Work };

}  // namespace quimbrel::addresses
