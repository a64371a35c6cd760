#pragma once
// The envelope form on the text console.

#include "console/text_console.h"

namespace quimbrel {

// Places the cursor for the next output.
void placeAt(TextConsole& console, int row, int column);

// Places the cursor, writes the text in the colours in force, ends the line.
// Where the console's drawing is unseen, this and the two below do nothing.
void writeLineAt(TextConsole& console, int row, int column, std::string_view text);

// Clear to black, then title, byline, instruction, envelope body, stamp box.
void drawForm(TextConsole& console);

// The five shaded address fields, and the place of the confirmation prompt
// blanked into the envelope body.
void drawAddressFields(TextConsole& console);

// Rows and columns the dialogue writes at.
inline constexpr int firstAddressRow = 12;  // line k at row 11 + k
inline constexpr int promptColumn = 24;
inline constexpr int confirmRow = 18;
inline constexpr int confirmColumn = 5;
inline constexpr int anotherRow = 20;
inline constexpr int anotherColumn = 10;

}  // namespace quimbrel
