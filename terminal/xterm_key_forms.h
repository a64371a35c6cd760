#pragma once
// The byte forms in which xterm and the terminals of its kind send the PC's
// named keys when their terminfo entry does not say (or says otherwise), as
// data: each key is one row of a family (the cursor keys' final letter, the
// VT220 number before '~', the keypad's letter, the Linux console's letter
// after "Esc [ [", or the whole string), and each family lists its patterns
// once, with the key's part and the modifier parameter as placeholders.

#include <cstdint>
#include <span>
#include <string_view>

#include "console/keyboard.h"

namespace quimbrel {

enum class KeyFamily : std::uint8_t { Cursor, Tilde, Keypad, LinuxConsole, Whole };

struct KeyRow {
  KeyFamily family;
  std::string_view part;  // what stands for %k in the family's patterns
  Key key;
};

// In a pattern, %k is the row's part and %m the modifier parameter (1 plus
// 1 for Shift, 2 for Alt, 4 for Ctrl); a pattern with %m stands for each
// parameter from 1 to 8.
struct KeyPattern {
  KeyFamily family;
  std::string_view bytes;
};

extern const std::span<const KeyRow> xtermKeyRows;
extern const std::span<const KeyPattern> xtermKeyPatterns;

}  // namespace quimbrel
