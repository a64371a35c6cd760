// Quimbrel: prints one five-line address on an envelope.
//
// Every ending leaves through here: the endings travel as exceptions to
// runProgram, and the printer channel and the terminal are closed and given
// back by their owners below on every path.

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <variant>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "app/dialogue.h"
#include "app/ending.h"
#include "app/pdf_module_loader.h"
#include "terminal/redirected_keyboard.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keyboard.h"
#include "errors/abnormal_end.h"
#include "errors/endings.h"
#include "errors/signals.h"
#include "print/lpt1_port.h"

namespace quimbrel {
namespace {

std::unique_ptr<Keyboard> makeKeyboard(Terminal* terminal, Display& display, bool inputIsTerminal) {
  if (terminal && inputIsTerminal) {
    return std::make_unique<TerminalKeyboard>(terminal->inputFd(), display, terminal->keyDecoder(),
                                              terminal->typedAhead());
  }
  return std::make_unique<RedirectedKeyboard>(STDIN_FILENO, display);
}

// A standard descriptor left closed by whoever started the program would be
// taken by the first file it opens (its own wake counter read as keys, the
// report written into env.dat): each closed one is /dev/null instead, so a
// closed standard input is simply an input that has ended.
void makeStandardDescriptorsValid() {
  // One look at all three: poll marks each closed one POLLNVAL.
  std::array<pollfd, 3> standard = {{{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}}};
  while (poll(standard.data(), standard.size(), 0) < 0) {
    if (errno != EINTR && errno != EAGAIN) return;
  }
  for (const pollfd& stream : standard) {
    // The lowest free descriptor is this one: those below it are open.
    if ((stream.revents & POLLNVAL) != 0) open("/dev/null", O_RDWR);
  }
}

// The settings, or the failure that ends the program before the form.
using SettingsOutcome = std::variant<Settings, FatalError>;

SettingsOutcome readSettings() {
  try {
    return loadSettings();
  } catch (const FatalError& error) {
    return error;
  }
}

struct Outcome {
  bool keyPromptDue = false;
  std::optional<FatalError> error;  // named on standard error at the very end
  // The dialogue's own end: the screen cleared, the cursor at its top left.
  bool screenCleared = false;
};

// After a run that went well the printer has its last word: a network
// printer that throws bytes away as the connection ends is a failure too.
// A termination request wants no waiting, so the printer is left to the
// common ending.
Outcome finishPrinting(Ending& ending) {
  if (signals::terminationRequested()) return {};
  try {
    ending.printer.finish();
    return {};
  } catch (const FatalError& error) {
    reportFatalError(ending, error);
    return {true, error};
  } catch (const QuietEnding&) {
    return {};
  }
}

// Runs the program up to its ending, and writes its report.
Outcome runProgram(Ending& ending, const SettingsOutcome& settings) {
  // Already reported, before the terminal was touched.
  if (const FatalError* failure = std::get_if<FatalError>(&settings)) return {true, *failure};
  try {
    Dialogue dialogue{ending.console, ending.keyboard, ending.display, std::get<Settings>(settings), ending.printer};
    runDialogue(dialogue);
    Outcome outcome = finishPrinting(ending);
    outcome.screenCleared = !outcome.keyPromptDue;
    return outcome;
  } catch (const FatalError& error) {
    reportFatalError(ending, error);
    return {true, error};
  } catch (const BreakEnding&) {
    reportBreak(ending);
    return {true, std::nullopt};
  } catch (const QuietEnding&) {
    return finishPrinting(ending);
  }
}

// After the terminal is given back, so that the line stands on the shell's
// screen below everything the program showed; standard output stays as the
// report left it.
void nameTheCause(const FatalError& error) { std::fprintf(stderr, "%s\n", causeLine(error).c_str()); }

int run() {
  makeStandardDescriptorsValid();
  signals::install();
  abnormal_end::install();
  // Before the terminal is touched: a failure is reported on the screen as
  // the program found it, and start-up can be interrupted as the shell set
  // the terminal up.
  SettingsOutcome settings;
  try {
    settings = readSettings();
  } catch (const QuietEnding&) {
    return 0;
  }
  // Nothing reaches the terminal before the report (not even the question
  // for its cursor's shape): it stands on the screen as the program found it.
  if (const FatalError* failure = std::get_if<FatalError>(&settings)) reportBeforeConsole(*failure);
  TextConsole console;
  HeadlessDisplay headless;
  std::unique_ptr<Terminal> terminal;
  Display* display = &headless;
  std::unique_ptr<Keyboard> keyboard;
  const bool inputIsTerminal = isatty(STDIN_FILENO) != 0;
  try {
    terminal = Terminal::openControlling(console);
    if (terminal) {
      display = terminal.get();
    } else {
      // Nothing will show the screen: a headless run prints without drawing.
      console.stopKeepingCells();
    }
    keyboard = makeKeyboard(terminal.get(), *display, inputIsTerminal);
  } catch (const TerminalSetupError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 0;
  }
  // The cursor is hidden from here on except during line entry, also while
  // a report before the form is written and its key prompt waits. Without
  // a report the form's frame is the first, and hides it itself: one write.
  if (std::holds_alternative<FatalError>(settings)) display->present();
  // A Ctrl-Break from before the form is no break of line entry.
  signals::takeInterrupt();
  const std::unique_ptr<PrinterPort> port = makeLpt1Port(documentMakerFromModule());
  PrinterChannel printer(*port);

  Ending ending{console,
                *display,
                *keyboard,
                printer,
                terminal != nullptr && inputIsTerminal,
                terminal != nullptr && isatty(STDOUT_FILENO) != 0};
  const Outcome outcome = runProgram(ending, settings);
  endProgram(ending, outcome.keyPromptDue);
  // After any other ending the shell's prompt goes below what is shown.
  if (terminal) terminal->giveBack(outcome.screenCleared ? CursorLeft::AsShown : CursorLeft::OnCleanLine);
  if (outcome.error) nameTheCause(*outcome.error);
  if (terminal && !terminal->notice().empty()) std::fprintf(stderr, "%s\n", terminal->notice().c_str());
  return 0;
}

}  // namespace
}  // namespace quimbrel

int main() { return quimbrel::run(); }

#if defined(__SANITIZE_ADDRESS__)
// The PDF module's fontconfig drops a few blocks while it parses its
// configuration and never frees them; they are its own, once per process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
