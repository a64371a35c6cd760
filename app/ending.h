#pragma once
// The report and the common ending, shared by every way the program ends.

#include <string_view>

#include "console/display.h"
#include "console/keyboard.h"
#include "console/text_console.h"
#include "errors/fatal_error.h"
#include "print/printer_channel.h"

namespace quimbrel {

struct Ending {
  TextConsole& console;
  Display& display;
  Keyboard& keyboard;
  PrinterChannel& printer;
  bool inputIsConsole;
  bool outputIsConsole;
};

// Standard output as the error report writes it: through the console model
// at its cursor once the program has drawn on the console, so the text
// lands under or over the form as on the real screen; otherwise (a
// redirected output, or nothing drawn yet) the bytes as they are.
void writeStandardOutput(Ending& ending, std::string_view bytes);

void reportFatalError(Ending& ending, const FatalError& error);

// The report of a failure before the console is taken: straight to
// standard output, below whatever the screen showed.
void reportBeforeConsole(const FatalError& error);

// "*Break*" at the cursor after the keys typed so far are discarded.
void reportBreak(Ending& ending);

// Closes the printer (sending nothing); when due and both streams are the
// console, "Hit any key to return to system" and one key; the last frame
// shown. The terminal itself is given back by its owner.
void endProgram(Ending& ending, bool keyPromptDue);

}  // namespace quimbrel
