#pragma once
// A terminal emulator that the tests read back: every byte a program or a
// renderer sends to its terminal goes in, and the cells, the cursor, the
// bells, the scrolls and the terminal properties come out as a user would
// see them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace quimbrel::testing {

// A palette index 0..15 where the program chose an indexed colour.
inline constexpr int defaultColour = -1;  // the terminal's own colour
inline constexpr int otherColour = -2;    // a direct (RGB) colour

struct ScreenCell {
  char32_t glyph = U' ';  // an erased cell reads as a blank
  int foreground = defaultColour;
  int background = defaultColour;
  bool reverse = false;
  bool bold = false;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

struct ColourPair {
  int foreground;
  int background;
  friend bool operator==(ColourPair, ColourPair) = default;
};

// The colours the cell shows: reverse video swaps the two.
ColourPair coloursShown(const ScreenCell& cell);

// Whether the cell looks like `glyph` in `colours`: a blank shows only its
// background.
bool looksLike(const ScreenCell& cell, char32_t glyph, ColourPair colours);

// The shape of the emulator's cursor.
enum class ShownCursor { Block, Underline, BarLeft, Unknown };

// Everything a user sees at one moment, to tell whether anything changed.
struct ScreenSnapshot {
  std::vector<ScreenCell> cells;  // row by row
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;
};

// Which characters the emulator repeats at REP (CSI n b): libvterm's
// every character, or only printable ASCII, as tmux and other emulators
// that answer to xterm's name do.
enum class Repeats { AnyCharacter, OnlyAscii };

// What kind of terminal the emulator plays.
struct Emulation {
  bool utf8 = true;  // false: a byte a character, as in an 8-bit locale
  Repeats repeats = Repeats::AnyCharacter;
};

// Drops the REP sequences an emulator of Repeats::OnlyAscii ignores: those
// that do not directly follow a printable ASCII character.
class AsciiRepeatFilter {
 public:
  std::string pass(std::string_view bytes);

 private:
  enum class State { Ground, Escape, Sequence };
  State state_ = State::Ground;
  bool afterAscii_ = false;
  std::string sequence_;  // an escape under way
};

class VirtualScreen {
 public:
  VirtualScreen(int rows, int columns, Emulation emulation = {});
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  void feed(std::string_view bytes);
  // As a terminal window resized: what still fits stays, and rows lost
  // at the top are the resize's, not a scroll of the output.
  void resize(int rows, int columns);
  // Where the terminal's own answers (to status queries) go.
  void onReply(std::function<void(std::string_view)> reply);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Rows and columns count from 1.
  ScreenCell cell(int row, int column) const;
  std::string rowText(int row) const;                      // UTF-8, every column, blanks kept
  std::string text(int row, int column, int count) const;  // UTF-8 of `count` cells
  int cursorRow() const;
  int cursorColumn() const;
  // The colours the next character written would take.
  ColourPair penColours() const;
  bool cursorVisible() const { return cursorVisible_; }
  ShownCursor cursorShape() const { return cursorShape_; }
  bool cursorBlinking() const { return cursorBlinking_; }
  int bells() const { return bells_; }
  // Rows scrolled off the top by the output since the start or the last
  // resize.
  int scrolledLines() const { return scrolledLines_; }
  bool altScreenEverEntered() const { return altScreenEntered_; }

  ScreenSnapshot snapshot() const;

  // Every row as text, numbered, for failure messages.
  std::string dump() const;

 private:
  friend struct VirtualScreenCallbacks;

  int rows_;
  int columns_;
  std::optional<AsciiRepeatFilter> repeatFilter_;
  VTerm* terminal_;
  VTermScreen* screen_;
  std::function<void(std::string_view)> reply_;
  bool cursorVisible_ = true;
  ShownCursor cursorShape_ = ShownCursor::Block;
  bool cursorBlinking_ = true;
  int bells_ = 0;
  int scrolledLines_ = 0;
  bool altScreenEntered_ = false;
};

std::string utf8Of(char32_t character);

}  // namespace quimbrel::testing
