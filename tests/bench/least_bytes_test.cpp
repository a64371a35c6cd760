// The least bytes to draw a screen, on terminals that erase in the
// background in force (bce) and on those that erase in their own colours:
// what a clear or an inserted blank leaves must be what the terminal
// really shows.

#include "bench/least_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quimbrel::bench {
namespace {

Picture filledWith(PictureCell cell) {
  Picture picture;
  picture.cells.fill(cell);
  return picture;
}

constexpr int cells = benchRows * benchColumns;

TEST(LeastBytes, WhatTheClearLeavesIsTheBackgroundInForceOnlyWithBce) {
  const PictureCell black{U' ', 7, 0};
  const PictureCell ownColours{U' ', -1, -1};
  struct Case {
    const char* terminal;
    PictureCell cell;
    bool clearLeavesIt;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", black, true},
      {"tmux-256color", black, false},  // nor does an inserted blank: ich is there
      {"screen", black, false},
      {"tmux-256color", ownColours, true},
  };
  for (const Case& c : cases) {
    const TerminalStrings terminal(c.terminal);
    const std::size_t setting =
        c.cell.foreground < 0 ? terminal.colour(true, -1) : terminal.colours(c.cell.foreground, c.cell.background);
    const std::size_t least = leastBytesToDraw(filledWith(c.cell), terminal);
    if (c.clearLeavesIt) {
      EXPECT_EQ(least, setting + terminal.clear()) << c.terminal;
    } else {
      // Every blank written, a byte each, and a few more to wrap at the
      // end and take the cursor home.
      EXPECT_GE(least, setting + terminal.clear() + cells) << c.terminal;
      EXPECT_LE(least, setting + terminal.clear() + cells + 16) << c.terminal;
    }
  }
}

// A run of one glyph repeated by rep only where it is printable ASCII, the
// one kind every emulator answering to xterm's name repeats.
TEST(LeastBytes, OnlyAPrintableAsciiCharacterIsRepeated) {
  const TerminalStrings terminal("xterm-256color");
  for (const char32_t glyph : {U'x', U'\u2588', U'\u00E9'}) {
    const Picture before = filledWith({U' ', 7, 0});
    Picture after = before;
    for (int column = 0; column < 73; ++column) after.cells[column].glyph = glyph;
    after.cursor = {1, 74};
    const std::size_t least = leastBytesToChange(before, after, terminal, PictureCell{U' ', 7, 0});
    if (glyph == U'x') {
      EXPECT_EQ(least, 1 + terminal.repeatTail(72));
    } else {
      EXPECT_EQ(least, 73 * glyphBytes(glyph)) << static_cast<unsigned>(glyph);
    }
  }
}

TEST(LeastBytes, AnInsertedBlankTakesTheBackgroundInForceOnlyWithBce) {
  // "abcdefghij" at the start of the first row moves one cell right: an
  // insert beats writing the eleven cells again. With bce the inserted
  // blank is black, as wanted; without it the blank is in the terminal's
  // own colours and is written over.
  const std::u32string text = U"abcdefghij";
  Picture before = filledWith({U' ', 7, 0});
  Picture after = before;
  for (std::size_t i = 0; i < text.size(); ++i) {
    before.cells[i].glyph = text[i];
    after.cells[i + 1].glyph = text[i];
  }
  const TerminalStrings bce("xterm-256color");
  const TerminalStrings own("tmux-256color");
  EXPECT_EQ(leastBytesToChange(before, after, bce), bce.insertCells(1));
  EXPECT_EQ(leastBytesToChange(before, after, own), own.insertCells(1) + 1 + own.leastMove({1, 2}, {1, 1}));
}

}  // namespace
}  // namespace quimbrel::bench
