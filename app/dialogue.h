#pragma once
// The envelope dialogue: the form, five lines, the two yes/no prompts.

#include "console/display.h"
#include "console/keyboard.h"
#include "console/text_console.h"
#include "print/print_job.h"
#include "settings/settings.h"

namespace quimbrel {

enum class DialogueState { DrawForm, EnterAddress, ConfirmPrint, Printing, AskAnother, Finished };

struct Dialogue {
  TextConsole& console;
  Keyboard& keyboard;
  Display& display;
  const Settings& settings;
  PrinterChannel& printer;
  AddressBlock address{};
  // What every envelope of the run shares, made once from the settings.
  EnvelopeJob job{settings};
};

// One state's work; returns the state to go on with.
DialogueState runState(Dialogue& dialogue, DialogueState state);

// From DrawForm to Finished (the screen cleared at the end). Throws
// FatalError, BreakEnding, or QuietEnding when redirected input ends at a
// yes/no prompt.
void runDialogue(Dialogue& dialogue);

}  // namespace quimbrel
