#pragma once
// What each keystroke does in the line entry: its editing action and what
// it does to insert mode.

#include <cstdint>

#include "console/keyboard.h"

namespace quimbrel {

enum class EditAction : std::uint8_t {
  Accept,       // Enter: the text is done
  EraseLine,    // the whole text goes, cursor to its start
  RubOut,       // the character before the cursor (at the start: under it)
  DeleteUnder,  // the character under the cursor
  Tab,          // spaces up to the next multiple of 8
  Left,
  Right,  // at the end of the text: one space entered
  Home,
  End,
  WordLeft,
  WordRight,
  CutToEnd,      // the characters from the cursor on go
  SwitchLegend,  // the function-key legend on the last row
  Break,         // ends the program
  Bell,
  Nothing,
  EnterCharacter,  // the key's character is typed
};

// Insert mode after the key; Ins and Ctrl-R have no action but switching it.
enum class InsertEffect : std::uint8_t { Unchanged, Off, Switched };

struct KeyBinding {
  EditAction action;
  InsertEffect insert;
  friend bool operator==(KeyBinding, KeyBinding) = default;
};

// The binding of a keystroke; keys the table does not name do nothing.
KeyBinding bindingOf(Key key);

}  // namespace quimbrel
