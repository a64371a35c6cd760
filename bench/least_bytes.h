#pragma once
// The least bytes a terminal needs to show a picture, or to turn one
// picture into another, counted from its terminfo strings: the floor the
// program's own output is set against.

#include <array>
#include <cstddef>
#include <optional>

#include "bench/terminal_strings.h"
#include "console/text_console.h"
#include "tests/support/virtual_screen.h"

namespace quimbrel::bench {

struct PictureCell {
  char32_t glyph = U' ';
  int foreground = 7;  // 0..15, -1 the terminal's own
  int background = 0;
  friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

struct Picture {
  std::array<PictureCell, benchRows * benchColumns> cells{};
  Position cursor{1, 1};
};

Picture pictureOf(const TextConsole& console);
Picture pictureOf(const testing::VirtualScreen& screen);

std::size_t glyphBytes(char32_t glyph);  // in UTF-8

// From `before` (the cursor at its place, the colours in force whichever
// suit best, or `pen` when given) to `after` with the cursor at its place.
// Each row may first have its cells shifted once (ich or dch) at its first
// changed cell, the shift chosen by the cells it leaves to write; the
// drawing without shifts is searched too, and the lesser taken. Then, in
// drawing order: cursor moves, colour changes, glyphs, runs of one printable
// ASCII character (rep), runs of blanks erased in the background in force (ech, el, with
// bce), the wrap after the last column taken as it comes.
std::size_t leastBytesToChange(const Picture& before, const Picture& after, const TerminalStrings& terminal,
                               std::optional<PictureCell> pen = std::nullopt);

// From a screen in an unknown state: the colours set and a clear (in the
// colours that leave the least to do), then the change from the cleared
// screen. The cursor's shape is not counted.
std::size_t leastBytesToDraw(const Picture& picture, const TerminalStrings& terminal);

}  // namespace quimbrel::bench
