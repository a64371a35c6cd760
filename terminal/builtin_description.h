#pragma once
// The description of a terminal used where TERM names none the terminfo
// database has (a remote machine without the description of the emulator
// in front of it): what every terminal emulator of today speaks.

#include "terminal/terminal_capabilities.h"

namespace quimbrel {

// ECMA-48 cursor movement, erasing and cell shifts, SGR with 16 colours,
// DEC's cursor visibility, UTF-8, 80 columns by 24 rows where the terminal
// does not tell (LINES and COLUMNS as for an entry), no key strings: the
// keys of these terminals are xterm's, which the key decoder knows.
TerminalCapabilities builtInDescription();

}  // namespace quimbrel
