#pragma once
// Address files run through the tool in the process, and the keystrokes
// a person types for an envelope, written out.

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/addresses/batch.h"

namespace quimbrel::addresses::testing {

// The contents of a file of tests/addresses/data/.
std::string addressFile(std::string_view name);

// Five lines typed, each ended by Enter (CR); fewer lines given are typed
// as empty ones.
std::string typedLines(std::initializer_list<std::string_view> lines);

// An address file's text and the options it runs with.
struct BatchCase {
  std::string name;
  std::string text;
  BatchOptions options{};
  std::string keys;  // expected on standard output
};

// Test names in the output instead of the bytes of the record.
inline void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

}  // namespace quimbrel::addresses::testing
