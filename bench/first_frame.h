#pragma once
// The first complete frame: what the program's console holds when it first
// waits for a key, and whether an emulated terminal shows exactly that.

#include "console/text_console.h"
#include "tests/support/virtual_screen.h"

namespace quimbrel::bench {

// The form with the five fields and the first prompt, the cursor at the
// start of line 1, as the program's own dialogue draws it.
TextConsole firstFrameModel();

// Every cell's glyph and colours, the cursor's place and its visibility.
bool screenShows(const testing::VirtualScreen& screen, const TextConsole& model);

}  // namespace quimbrel::bench
