#pragma once
// The three settings of env.dat, read once at start-up.

#include <string>

namespace quimbrel {

// Texts are byte strings in code page 437 with an explicit length.
using Text = std::string;

struct Settings {
  Text fontMode;     // upper-cased; "PROPORTIONAL" selects proportional printing
  float topLines;    // empty lines before the address
  float leftMargin;  // left margin in columns
};

// Reads env.dat in the current directory. Raises FatalError with the code
// of the failure at the step that failed.
Settings loadSettings();

// a..z become A..Z; every other byte is copied unchanged.
Text toUpperAscii(const Text& text);
char toUpperAscii(char c);

}  // namespace quimbrel
