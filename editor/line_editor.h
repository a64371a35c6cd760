#pragma once
// The line entry: a prompt, then one line of up to 255 characters typed
// after it with the editing keys, returned when Enter is pressed.

#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/text_console.h"
#include "errors/fatal_error.h"

namespace quimbrel {

inline constexpr std::size_t maxLineLength = 255;

// Writes `prompt` at the cursor in the colours in force, lets the user type
// into `text` (emptied first, its memory kept), and leaves the cursor
// hidden at column 1 of the next row once Enter is pressed. Ctrl-C and
// Ctrl-Break throw BreakEnding (the cursor at the end of the text); the end
// of redirected input raises FatalError 62 at `step`. On a throw `text`
// holds what was typed so far.
void readLine(TextConsole& console, Keyboard& keyboard, std::string_view prompt, Step step, std::string& text);

}  // namespace quimbrel
