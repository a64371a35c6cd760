// Quimbrel: prints one five-line address on an envelope.
//
// Every ending leaves through here: the endings travel as exceptions to
// runProgram, and the printer channel and the terminal are closed and given
// back by their owners below on every path.

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "app/dialogue.h"
#include "app/ending.h"
#include "terminal/redirected_keyboard.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keyboard.h"
#include "errors/endings.h"
#include "errors/signals.h"
#include "print/lpt1_port.h"

namespace quimbrel {
namespace {

std::unique_ptr<Keyboard> makeKeyboard(Terminal* terminal, Display& display) {
  if (terminal && isatty(STDIN_FILENO)) return std::make_unique<TerminalKeyboard>(terminal->inputFd(), display);
  return std::make_unique<RedirectedKeyboard>(STDIN_FILENO, display);
}

// Runs the program up to its ending; true when the ending wants the key prompt.
bool runProgram(Ending& ending) {
  try {
    const Settings settings = loadSettings();
    Dialogue dialogue{ending.console, ending.keyboard, ending.display, settings, ending.printer};
    runDialogue(dialogue);
    return false;
  } catch (const FatalError& error) {
    reportFatalError(ending, error);
    return true;
  } catch (const BreakEnding&) {
    reportBreak(ending);
    return true;
  } catch (const QuietEnding&) {
    return false;
  }
}

int run() {
  signals::install();
  TextConsole console;
  HeadlessDisplay headless;
  std::unique_ptr<Terminal> terminal;
  Display* display = &headless;
  std::unique_ptr<Keyboard> keyboard;
  try {
    terminal = Terminal::openControlling(console);
    if (terminal) display = terminal.get();
    keyboard = makeKeyboard(terminal.get(), *display);
  } catch (const TerminalSetupError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 0;
  }
  const std::unique_ptr<PrinterPort> port = makeLpt1Port();
  PrinterChannel printer(*port);

  Ending ending{console, *display, *keyboard, printer,
                terminal != nullptr && isatty(STDIN_FILENO) != 0,
                terminal != nullptr && isatty(STDOUT_FILENO) != 0};
  endProgram(ending, runProgram(ending));
  return 0;
}

}  // namespace
}  // namespace quimbrel

int main() { return quimbrel::run(); }
