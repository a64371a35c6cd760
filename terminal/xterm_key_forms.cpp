#include "terminal/xterm_key_forms.h"

namespace quimbrel {
namespace {

using enum KeyFamily;

constexpr KeyRow rows[] = {
    // The cursor keys and F1 to F4, in CSI and SS3 alike.
    {Cursor, "A", namedKey(KeyId::Up)},
    {Cursor, "B", namedKey(KeyId::Down)},
    {Cursor, "C", namedKey(KeyId::Right)},
    {Cursor, "D", namedKey(KeyId::Left)},
    {Cursor, "H", namedKey(KeyId::Home)},
    {Cursor, "F", namedKey(KeyId::End)},
    {Cursor, "P", namedKey(KeyId::F1)},
    {Cursor, "Q", namedKey(KeyId::F2)},
    {Cursor, "R", namedKey(KeyId::F3)},
    {Cursor, "S", namedKey(KeyId::F4)},
    // The VT220 numbers, with rxvt's Home and End.
    {Tilde, "1", namedKey(KeyId::Home)},
    {Tilde, "7", namedKey(KeyId::Home)},
    {Tilde, "2", namedKey(KeyId::Insert)},
    {Tilde, "3", namedKey(KeyId::Delete)},
    {Tilde, "4", namedKey(KeyId::End)},
    {Tilde, "8", namedKey(KeyId::End)},
    {Tilde, "5", namedKey(KeyId::PageUp)},
    {Tilde, "6", namedKey(KeyId::PageDown)},
    {Tilde, "11", namedKey(KeyId::F1)},
    {Tilde, "12", namedKey(KeyId::F2)},
    {Tilde, "13", namedKey(KeyId::F3)},
    {Tilde, "14", namedKey(KeyId::F4)},
    {Tilde, "15", namedKey(KeyId::F5)},
    {Tilde, "17", namedKey(KeyId::F6)},
    {Tilde, "18", namedKey(KeyId::F7)},
    {Tilde, "19", namedKey(KeyId::F8)},
    {Tilde, "20", namedKey(KeyId::F9)},
    {Tilde, "21", namedKey(KeyId::F10)},
    {Tilde, "23", namedKey(KeyId::F11)},
    {Tilde, "24", namedKey(KeyId::F12)},
    // The keypad in application mode: Enter, the digits and the operators.
    {Keypad, "M", characterKey(13)},
    {Keypad, "p", characterKey('0')},
    {Keypad, "q", characterKey('1')},
    {Keypad, "r", characterKey('2')},
    {Keypad, "s", characterKey('3')},
    {Keypad, "t", characterKey('4')},
    {Keypad, "u", characterKey('5')},
    {Keypad, "v", characterKey('6')},
    {Keypad, "w", characterKey('7')},
    {Keypad, "x", characterKey('8')},
    {Keypad, "y", characterKey('9')},
    {Keypad, "j", characterKey('*')},
    {Keypad, "k", characterKey('+')},
    {Keypad, "l", characterKey(',')},
    {Keypad, "m", characterKey('-')},
    {Keypad, "n", characterKey('.')},
    {Keypad, "o", characterKey('/')},
    {Keypad, "X", characterKey('=')},
    // The Linux console's F1 to F5.
    {LinuxConsole, "A", namedKey(KeyId::F1)},
    {LinuxConsole, "B", namedKey(KeyId::F2)},
    {LinuxConsole, "C", namedKey(KeyId::F3)},
    {LinuxConsole, "D", namedKey(KeyId::F4)},
    {LinuxConsole, "E", namedKey(KeyId::F5)},
    {Whole, "\x1b[Z", namedKey(KeyId::Tab, modifier::shift)},
};

constexpr KeyPattern patterns[] = {
    // clang-format off
    {Cursor, "\x1b[%k"},
    {Cursor, "\x1b[1;%m%k"},  // xterm's modifiers
    {Cursor, "\x1bO%k"},
    {Cursor, "\x1bO%m%k"},  // older xterms' modifiers in SS3
    {Cursor, "\x1bO1;%m%k"},
    {Tilde, "\x1b[%k~"},
    {Tilde, "\x1b[%k;%m~"},
    {Keypad, "\x1bO%k"},
    {Keypad, "\x1bO%m%k"},
    {Keypad, "\x1bO1;%m%k"},
    {LinuxConsole, "\x1b[[%k"},
    {Whole, "%k"},
    // clang-format on
};

}  // namespace

const std::span<const KeyRow> xtermKeyRows = rows;
const std::span<const KeyPattern> xtermKeyPatterns = patterns;

}  // namespace quimbrel
