#pragma once
// A command run against a printer that is a pseudo-terminal: LPT1 names
// its slave, and every byte the command sends there is collected.

#include <string>
#include <vector>

namespace quimbrel::virtual_printer {

struct CommandRun {
  std::string printerBytes;  // everything the command sent to LPT1, in order
  int exitStatus = 0;        // as a shell gives it: 128 + the signal when killed
};

// Runs `command` (no shell; the first word is looked up in PATH) with the
// caller's terminal and standard streams, and returns when it has ended.
// A command that cannot be started ends with status 127 (not found) or 126.
// Throws std::system_error when the pseudo-terminal or the process cannot
// be set up.
CommandRun runWithVirtualPrinter(const std::vector<std::string>& command);

}  // namespace quimbrel::virtual_printer
