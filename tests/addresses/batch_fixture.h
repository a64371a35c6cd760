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

// Each line after "quimbrel-addresses: FILE: ", as the tool says it.
std::string prefixed(const std::string& messages, const std::string& fileName);

// A run of the text in pieces of 64 KiB, checked to come out the same when
// the readers get it a byte at a time.
BatchResult runWhole(std::string_view fileName, std::string_view text, const BatchOptions& options);

// An address file's text, the options it runs with, and what comes out.
struct BatchCase {
  std::string name;
  std::string text;
  BatchOptions options{};
  std::string keys;        // expected on standard output
  std::string messages{};  // expected on standard error, without the prefix
};

// Runs the case (with runWhole) and checks its messages, and its
// keystrokes or, when the messages say nothing was written, none.
void expectOutcome(const BatchCase& c, std::string_view fileName);

// Test names in the output instead of the bytes of the record.
inline void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

}  // namespace quimbrel::addresses::testing
