#pragma once
// The printer stream cut into what a PCL 5 printer reads from it: runs of
// text, the control bytes it acts on, and escape sequences, each item with
// its bytes as they came. Nothing is dropped: bytes the printer has no use
// for become items of their own, so that they can be shown.

#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::pcl {

enum class ItemKind {
  Text,            // printable bytes, 20 hex and up
  CarriageReturn,  // CR: back to the left margin
  LineFeed,        // LF: down one line
  FormFeed,        // FF: eject the page
  Backspace,       // BS
  Tab,             // HT
  Command,         // a parameterized escape sequence: ESC, two characters, value, letter
  Reset,           // ESC E
  OtherEscape,     // any other two-character escape sequence
  ControlByte,     // a control byte the printer does not act on
  BrokenEscape,    // an escape sequence cut short by a byte that cannot stand in it
};

struct CommandValue {
  std::string text;  // as sent, blanks included
  bool negative = false;
  double magnitude = 0;  // the digits read as a number; 0 when there are none
};

struct PclItem {
  ItemKind kind;
  std::string bytes;  // exactly the bytes this item took from the stream
  // Command: the two characters after ESC (such as "&a"), the value and the
  // letter that names the command, upper-cased. A sequence that combines
  // several commands (ESC (s1p4101T) gives one item for each.
  std::string group{};
  CommandValue value{};
  char letter = 0;
};

std::vector<PclItem> readPcl(std::string_view stream);

// The command as it reads, ESC spelt out: "ESC &a 10 L".
std::string spelledCommand(const PclItem& command);

}  // namespace quimbrel::pcl
