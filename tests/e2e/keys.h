#pragma once
// What an xterm sends for the keys a user presses (normal cursor-key mode).

#include <string>
#include <string_view>

namespace quimbrel::e2e::keys {

inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view shiftTab = "\x1b[Z";

inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view insert = "\x1b[2~";
inline constexpr std::string_view del = "\x1b[3~";
inline constexpr std::string_view pageUp = "\x1b[5~";
inline constexpr std::string_view pageDown = "\x1b[6~";
inline constexpr std::string_view ctrlLeft = "\x1b[1;5D";
inline constexpr std::string_view ctrlRight = "\x1b[1;5C";
inline constexpr std::string_view ctrlHome = "\x1b[1;5H";
inline constexpr std::string_view ctrlEnd = "\x1b[1;5F";

inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view f2 = "\x1bOQ";
inline constexpr std::string_view f3 = "\x1bOR";
inline constexpr std::string_view f4 = "\x1bOS";
inline constexpr std::string_view f5 = "\x1b[15~";
inline constexpr std::string_view f6 = "\x1b[17~";
inline constexpr std::string_view f7 = "\x1b[18~";
inline constexpr std::string_view f8 = "\x1b[19~";
inline constexpr std::string_view f9 = "\x1b[20~";
inline constexpr std::string_view f10 = "\x1b[21~";
inline constexpr std::string_view f11 = "\x1b[23~";
inline constexpr std::string_view f12 = "\x1b[24~";

// Ctrl with a letter or one of @ [ \ ] ^ _: the letter's code less 64.
inline std::string ctrl(char letter) {
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  return std::string(1, static_cast<char>(upper & 0x1F));
}

// Alt with a key: ESC before the key's own bytes (xterm's metaSendsEscape).
inline std::string alt(char key) { return std::string("\x1b") + key; }

}  // namespace quimbrel::e2e::keys
