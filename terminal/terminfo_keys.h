#pragma once
// The keys a terminfo entry names, as the byte strings the terminal sends.

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace quimbrel {

struct KeyString {
  std::string bytes;
  Key key;
};

class TerminfoEntry;

// The PC keys that the entry has strings for:
// cursor and editing keys, Shift-Tab, keypad Enter, F1 to F63 (terminfo
// counts the modified function keys on: F13 is Shift-F1, F25 Ctrl-F1...).
std::vector<KeyString> keyStringsOf(const TerminfoEntry& entry);

}  // namespace quimbrel
