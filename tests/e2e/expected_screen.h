#pragma once
// The screens the program should show, cell for cell, built the way the
// program draws them: code page 437 text at a row and column in a colour
// pair, over a screen cleared in one pair.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/virtual_screen.h"

namespace quimbrel::e2e {

// The harness of tests/support/ (the pseudo-terminal, the emulator's
// screen) by its own names.
using namespace testing;

inline constexpr ColourPair greyOnBlack{7, 0};
inline constexpr ColourPair blackOnGrey{0, 7};

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

struct ExpectedCell {
  std::uint8_t code = ' ';  // code page 437
  ColourPair colours = greyOnBlack;
};

class ExpectedScreen {
 public:
  // Every cell a blank in `colours`, as a clear leaves it.
  explicit ExpectedScreen(ColourPair colours);

  void write(int row, int column, ColourPair colours, std::string_view cp437);
  void repeat(int row, int column, ColourPair colours, std::uint8_t code, int count);
  const ExpectedCell& at(int row, int column) const;

 private:
  std::array<ExpectedCell, screenRows * screenColumns> cells_{};
};

// The form as it stands while line 1 is awaited: title, byline,
// instruction, envelope body, stamp box, the five shaded fields and the
// first prompt.
ExpectedScreen freshForm();
// The five fields shaded again and the prompt place blanked into the body,
// as every new round of address lines begins.
void shadeFields(ExpectedScreen& screen);
// The five prompts and the typed lines over the fields.
void writeAddress(ExpectedScreen& screen, const std::array<std::string, 5>& lines);
void writePrompt(ExpectedScreen& screen, int line);
// "OK to Print Y/N" where the form shows it.
void writeConfirmation(ExpectedScreen& screen);
// The light grey screen with "Another Envelope Y/N" after a print.
ExpectedScreen askAnother();
// The function-key legend's row: the keys 1 to 10, eight columns each.
std::string legendRow();

// Every cell: glyph and the colours shown; the message names the first
// cells that differ and shows the whole screen.
::testing::AssertionResult showsScreen(const VirtualScreen& actual, const ExpectedScreen& expected);

}  // namespace quimbrel::e2e
