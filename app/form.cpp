#include "app/form.h"

#include <string>

namespace quimbrel {
namespace {

constexpr std::uint8_t fullBlock = 219;
constexpr std::uint8_t lightShade = 176;

void writeRunAt(TextConsole& console, int row, int column, std::uint8_t glyph, std::size_t count) {
  placeAt(console, row, column);
  console.writeRun(glyph, count);
  console.endLine();
}

}  // namespace

// Only the stamp box lies beyond column 40, so it is the one placement that
// can fail (on a display driven in 40 columns) and the one with a step of
// its own; the other placements can never fail and name the same step.
void placeAt(TextConsole& console, int row, int column) {
  // Unseen, no placement can fail and nothing is drawn where the cursor is.
  if (console.drawingUnseen()) return;
  console.placeCursor(row, column, Step::PlaceStampBoxCursor);
}

// Unseen, as the form: whoever writes next places the cursor first.
void writeLineAt(TextConsole& console, int row, int column, std::string_view text) {
  if (console.drawingUnseen()) return;
  placeAt(console, row, column);
  console.writeText(text);
  console.endLine();
}

// Where nothing shows the form it is not drawn: the dialogue places the
// cursor before it writes after the form and the fields, so drawing them
// would leave nothing behind.
void drawForm(TextConsole& console) {
  if (console.drawingUnseen()) return;
  console.setColours(greyOnBlack);
  console.clear();
  writeLineAt(console, 1, 28, "Quimbrel");
  writeLineAt(console, 2, 31, "by Varnholt");
  writeLineAt(console, 23, 5, "ENVELOPE WILL PRINT AFTER 5TH LINE IS ENTERED - INSERT ENVELOPE NOW!");
  for (int row = 6; row <= 20; ++row) writeRunAt(console, row, 3, fullBlock, 73);

  console.setColours(blackOnGrey);
  writeLineAt(console, 6, 63, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB7");
  writeLineAt(console, 7, 63, "\xBAIt WILL\xBA");
  writeLineAt(console, 8, 63,
              "\xBA"
              "Be 30\x9B!\xBA");
  writeLineAt(console, 9, 63, "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD");
}

void drawAddressFields(TextConsole& console) {
  if (console.drawingUnseen()) return;
  console.setColours(greyOnBlack);
  for (int k = 1; k <= 5; ++k) writeRunAt(console, firstAddressRow - 1 + k, 34, lightShade, 32);
  writeRunAt(console, confirmRow, confirmColumn, fullBlock, 15);
}

}  // namespace quimbrel
