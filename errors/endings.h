#pragma once
// The endings other than a fatal error. They travel to main as exceptions,
// like FatalError, so that every ending leaves through one place and the
// destructors on the way close the printer and give the terminal back.

namespace quimbrel {

// Ctrl-C or Ctrl-Break during line entry: "*Break*" and the key prompt.
struct BreakEnding {};

// Redirected input ended at a one-key prompt, or the program was asked to
// terminate (SIGTERM, SIGHUP, SIGQUIT): no output, no key prompt.
struct QuietEnding {};

}  // namespace quimbrel
