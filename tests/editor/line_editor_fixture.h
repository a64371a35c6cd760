#pragma once
// Shared pieces of the line editor tests: a keyboard that plays a script,
// the envelope form as a background, and readable pictures of screen rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "editor/line_editor.h"
#include "console/text_console.h"

namespace quimbrel::testing {

inline constexpr Key enterKey = characterKey(13);
inline constexpr Key escKey = characterKey(27);
inline constexpr Key backspaceKey = characterKey(8);
inline constexpr Key tabKey = characterKey(9);
inline constexpr Key ctrlC = characterKey(3);
inline constexpr Key ctrlT = characterKey(20);
inline constexpr Key ctrlKey(char letter) { return characterKey(static_cast<std::uint8_t>(letter - 'A' + 1)); }
inline constexpr Key key(KeyId id, std::uint8_t modifiers = modifier::none) { return namedKey(id, modifiers); }

// Keys grouped as they arrive: the keys of one group are typed ahead
// together, so each but the last finds another waiting behind it.
using KeyGroups = std::vector<std::vector<Key>>;

struct Script {
  KeyGroups groups;

  // Typed at a human pace: every key arrives on its own.
  Script& type(std::string_view text) {
    for (char c : text) groups.push_back({characterKey(static_cast<std::uint8_t>(c))});
    return *this;
  }
  Script& press(Key k, int times = 1) {
    for (int i = 0; i < times; ++i) groups.push_back({k});
    return *this;
  }
  // Typed ahead (a paste): all of it waiting at once.
  Script& paste(std::string_view text) {
    std::vector<Key> group;
    for (char c : text) group.push_back(characterKey(static_cast<std::uint8_t>(c)));
    groups.push_back(std::move(group));
    return *this;
  }
  Script& together(std::vector<Key> keys) {
    groups.push_back(std::move(keys));
    return *this;
  }
  Script& then(const Script& more) {
    groups.insert(groups.end(), more.groups.begin(), more.groups.end());
    return *this;
  }
};

// Thrown when a console script runs out: the test ends the call there and
// looks at the screen as the last key left it.
struct ScriptEnded {};

// What the editor showed while it waited for a key.
struct WaitSnapshot {
  int row;
  int column;
  bool afterRow;
  CursorShape shape;
  std::uint64_t bells;
};

// Keys in groups: the keys of one group wait together, as typed ahead; each
// wait is recorded with what the screen showed. (The plain list of keys of
// the other tests is tests/support/scripted_keyboard.h.)
class GroupedKeyboard final : public Keyboard {
 public:
  GroupedKeyboard(const TextConsole& console, KeyGroups groups, bool fromConsole = true)
      : console_(console), fromConsole_(fromConsole) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (Key k : groups[g]) keys_.push_back({k, g});
    }
  }

  // Called before the first key of each group is handed out, when the
  // editor has dealt with every earlier key: the index of that group.
  std::function<void(std::size_t)> beforeGroup;
  std::vector<WaitSnapshot> waits;

  std::optional<Key> waitKey() override {
    waits.push_back({console_.cursorRow(), console_.cursorColumn(), console_.cursorAfterRow(), console_.cursorShape(),
                     console_.bellCount()});
    if (next_ == keys_.size()) {
      if (fromConsole_) throw ScriptEnded{};
      return std::nullopt;
    }
    const bool startsGroup = next_ == 0 || keys_[next_].group != keys_[next_ - 1].group;
    if (startsGroup && beforeGroup) beforeGroup(keys_[next_].group);
    return keys_[next_++].key;
  }

  // Redirected input says nothing is waiting: its batching must not rely
  // on the answer.
  bool keyWaiting() override {
    return fromConsole_ && next_ > 0 && next_ < keys_.size() && keys_[next_].group == keys_[next_ - 1].group;
  }

  void discardWaiting() override {
    while (keyWaiting()) ++next_;
  }

  bool isConsole() const override { return fromConsole_; }

 private:
  struct ScriptedKey {
    Key key;
    std::size_t group;
  };
  const TextConsole& console_;
  bool fromConsole_;
  std::vector<ScriptedKey> keys_;
  std::size_t next_ = 0;
};

inline constexpr int fieldColumn = 34;  // where the typed text of an address line starts
inline constexpr int promptColumn = 24;

// A text of `length` letters, a to z over and over, so that a shifted or
// lost character shows.
inline std::string letters(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

inline std::string promptOf(int line) { return "#" + std::to_string(line) + " -----> "; }

// The envelope as the form leaves it: the grey body, the five shaded
// fields, colours black on grey in force.
inline void drawEnvelope(TextConsole& console) {
  console.setColours(greyOnBlack);
  console.clear();
  for (int row = 6; row <= 20; ++row) {
    console.placeCursor(row, 3, Step::PlaceStampBoxCursor);
    for (int column = 3; column <= 75; ++column) console.writeChar(219);
  }
  for (int line = 1; line <= 5; ++line) {
    console.placeCursor(11 + line, fieldColumn, Step::PlaceStampBoxCursor);
    for (int i = 0; i < 32; ++i) console.writeChar(176);
  }
  console.setColours(blackOnGrey);
}

// The text readLine leaves, typed into a string of its own.
inline std::string typedLine(TextConsole& console, Keyboard& keyboard, std::string_view prompt, Step step) {
  std::string text;
  readLine(console, keyboard, prompt, step, text);
  return text;
}

// One address line, entered the way the form does it, into `text`.
inline void enterAddressLine(TextConsole& console, Keyboard& keyboard, int line, std::string& text) {
  console.placeCursor(11 + line, promptColumn, enterLineStep(line));
  readLine(console, keyboard, promptOf(line), enterLineStep(line), text);
}

inline std::string enterAddressLine(TextConsole& console, Keyboard& keyboard, int line) {
  std::string text;
  enterAddressLine(console, keyboard, line, text);
  return text;
}

// A row as a string: black-on-grey cells as their glyphs (the editor's
// output), '.' the grey-on-black shading, '#' the grey body, '_' a
// grey-on-black blank, '?' anything else.
inline std::string picture(const TextConsole& console, int row, int firstColumn, int lastColumn) {
  std::string out;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const Cell& c = console.cell(row, column);
    if (c.colours == blackOnGrey) {
      out += static_cast<char>(c.glyph);
    } else if (c.colours != greyOnBlack) {
      out += '?';
    } else {
      out += c.glyph == 176 ? '.' : c.glyph == 219 ? '#' : c.glyph == ' ' ? '_' : '?';
    }
  }
  return out;
}

struct ScreenPosition {
  int row;
  int column;
  friend bool operator==(ScreenPosition, ScreenPosition) = default;
  friend std::ostream& operator<<(std::ostream& out, ScreenPosition p) {
    return out << "row " << p.row << ", column " << p.column;
  }
};

// Where text index `index` stands when the text starts at row, column.
inline ScreenPosition positionOf(int row, int column, std::size_t index) {
  const int offset = column - 1 + static_cast<int>(index);
  return {row + offset / screenColumns, offset % screenColumns + 1};
}

inline ScreenPosition positionAt(const WaitSnapshot& wait) { return {wait.row, wait.column}; }
inline ScreenPosition cursorOf(const TextConsole& console) { return {console.cursorRow(), console.cursorColumn()}; }

// `count` cells along the rows from `start`: the glyphs of the cells in
// the editor's colours (black on grey), '?' for any other cell.
inline std::string cellsFrom(const TextConsole& console, ScreenPosition start, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    const ScreenPosition p = positionOf(start.row, start.column, i);
    const Cell& c = console.cell(p.row, p.column);
    out += c.colours == blackOnGrey ? static_cast<char>(c.glyph) : '?';
  }
  return out;
}

}  // namespace quimbrel::testing
