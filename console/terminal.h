#pragma once
// The controlling terminal: set up through terminfo, put in raw mode, drawn
// by frame diffs of the console model, and given back exactly as found.

#include <memory>
#include <stdexcept>
#include <string>

#include "console/display.h"
#include "console/text_console.h"

namespace quimbrel {

// The terminal cannot be used (no terminfo entry for TERM, termios refused);
// what() is one line naming the problem.
struct TerminalSetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal final : public Display {
 public:
  // nullptr when the process has no controlling terminal.
  static std::unique_ptr<Terminal> openControlling(TextConsole& model);
  ~Terminal() override;  // giveBack()

  int inputFd() const;
  void present() override;
  void handleSignals() override;
  // Termios as found, pen reset, cursor visible in its normal shape, the
  // cursor left where the model's cursor stands. Safe to call twice.
  void giveBack();

  // ... private implementation
};

}  // namespace quimbrel
