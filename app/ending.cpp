#include "app/ending.h"

#include <cerrno>
#include <chrono>
#include <unistd.h>

#include "errors/endings.h"
#include "errors/report.h"
#include "errors/signals.h"

namespace quimbrel {
namespace {

// Nothing has been drawn on the console before the first form, so its
// model does not know what the screen shows there.
bool consoleInUse(const TextConsole& console) { return console.version() != 0; }

// One byte at a time, each once the output can take it: a terminal that has
// stopped reading then holds the program only until termination is asked.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && signals::awaitWritable(fd)) {
    const ssize_t written = ::write(fd, bytes.data(), 1);
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) return;  // the report cannot fail: output goes unchecked
    bytes.remove_prefix(1);
  }
}

// Long enough for a key still held down to arrive and be discarded.
void briefPause() { signals::pauseUnlessTerminated(std::chrono::milliseconds(200)); }

void waitForAnyKey(Ending& ending) {
  try {
    briefPause();
    ending.keyboard.discardWaiting();
    ending.keyboard.waitKey();
  } catch (const QuietEnding&) {
    // Asked to terminate while waiting: the ending goes on without the key.
  }
}

}  // namespace

void writeStandardOutput(Ending& ending, std::string_view bytes) {
  if (ending.outputIsConsole && consoleInUse(ending.console)) {
    for (char byte : bytes) ending.console.writeTeletype(static_cast<std::uint8_t>(byte));
  } else {
    writeAll(STDOUT_FILENO, bytes);
  }
}

void reportFatalError(Ending& ending, const FatalError& error) { writeStandardOutput(ending, reportText(error)); }

void reportBeforeConsole(const FatalError& error) { writeAll(STDOUT_FILENO, reportText(error)); }

void reportBreak(Ending& ending) {
  ending.keyboard.discardWaiting();
  writeStandardOutput(ending, breakText);
}

void endProgram(Ending& ending, bool keyPromptDue) {
  ending.printer.close();
  if (keyPromptDue && ending.inputIsConsole && ending.outputIsConsole) {
    writeStandardOutput(ending, "\r\n");
    writeStandardOutput(ending, keyPromptText);
    waitForAnyKey(ending);
    writeStandardOutput(ending, "\r\n");
  }
  ending.display.present();
}

}  // namespace quimbrel
