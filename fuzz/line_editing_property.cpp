#include "fuzz/line_editing_property.h"

#include <array>
#include <optional>

#include "editor/line_editor.h"
#include "errors/endings.h"
#include "tests/support/scripted_keyboard.h"

namespace quimbrel::fuzzing {
namespace {

constexpr Step entryStep = Step::EnterLine3;
constexpr std::uint8_t legendKeyCode = 20;  // Ctrl-T
constexpr int lastNamedKey = static_cast<int>(KeyId::NoGlyph);
constexpr std::size_t sceneBytes = 3;

using Row = std::array<Cell, screenColumns>;

Row rowOf(const TextConsole& console, int row) {
  Row cells;
  for (int column = 1; column <= screenColumns; ++column) cells[column - 1] = console.cell(row, column);
  return cells;
}

bool rowShows(const TextConsole& console, int row, const Row& cells) {
  for (int column = 1; column <= screenColumns; ++column) {
    if (console.cell(row, column) != cells[column - 1]) return false;
  }
  return true;
}

struct Scene {
  int row;
  int column;
  std::string prompt;
  bool fromConsole;
  bool legendShown;
  Colours colours;
};

Scene sceneOf(std::span<const std::uint8_t> bytes) {
  Scene scene;
  scene.row = 1 + bytes[0] % windowRows;
  scene.column = 1 + bytes[1] % screenColumns;
  scene.prompt = std::string(bytes[2] % 16, '>');
  scene.fromConsole = (bytes[2] & 0x10) == 0;
  scene.legendShown = (bytes[2] & 0x20) != 0;
  scene.colours = (bytes[2] & 0x40) != 0 ? greyOnBlack : blackOnGrey;
  return scene;
}

// Row 25 holds something of its own (the legend, or marks the editor must
// not touch), then the cursor goes to the start of the entry.
void setUp(TextConsole& console, const Scene& scene) {
  if (scene.legendShown) {
    console.setLegendShown(true);
  } else {
    console.placeCursor(legendRow, 1, entryStep);
    console.writeText(std::string(screenColumns, '#'));
  }
  console.setColours(scene.colours);
  console.placeCursor(scene.row, scene.column, entryStep);
}

// Two bytes a key: the top bits of the first say what kind, the second
// which one. Characters may come one by one or typed ahead.
void scriptKeys(testing::ScriptedKeyboard& keyboard, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint8_t kind = bytes[i];
    const std::uint8_t value = bytes[i + 1];
    switch (kind >> 6) {
      case 0: keyboard.type(characterKey(value)); break;
      case 1: keyboard.typeAhead(std::string(1, static_cast<char>(value))); break;
      case 2: keyboard.type(namedKey(static_cast<KeyId>(1 + value % lastNamedKey), kind & 7)); break;
      default: keyboard.type(Key{KeyId::Character, static_cast<std::uint8_t>(1 + kind % 7), value}); break;
    }
  }
}

// Looks at the screen each time the editor waits for a key, when every key
// before has been dealt with.
class WatchingKeyboard final : public Keyboard {
 public:
  WatchingKeyboard(testing::ScriptedKeyboard& keys, const TextConsole& console, bool legendShown)
      : keys_(keys), console_(console), legendShown_(legendShown), expectedLastRow_(rowOf(console, legendRow)) {}

  std::optional<Key> waitKey() override {
    check();
    const std::optional<Key> key = keys_.waitKey();
    if (key == characterKey(legendKeyCode)) switchLegend();
    return key;
  }
  bool keyWaiting() override { return keys_.keyWaiting(); }
  void discardWaiting() override { keys_.discardWaiting(); }
  bool isConsole() const override { return keys_.isConsole(); }

  // The checks once more, for the screen the entry left.
  void check() {
    if (!broken.empty()) return;
    const int row = console_.cursorRow();
    const int column = console_.cursorColumn();
    if (row < 1 || row > screenRows || column < 1 || column > screenColumns) {
      broken = "the cursor left the screen";
    } else if (console_.cursorAfterRow()) {
      broken = "the cursor was left after the end of a row";
    } else if (console_.legendShown() != legendShown_) {
      broken = "the legend switched without Ctrl-T";
    } else if (!rowShows(console_, legendRow, expectedLastRow_)) {
      broken = "row 25 changed other than through Ctrl-T";
    }
  }

  std::string broken;

 private:
  // Row 25 stays as it was until Ctrl-T; then it is the legend or a blank
  // row in the colours of the entry.
  void switchLegend() {
    legendShown_ = !legendShown_;
    TextConsole reference;
    reference.setColours(console_.colours());
    reference.setLegendShown(legendShown_);
    expectedLastRow_ = rowOf(reference, legendRow);
  }

  testing::ScriptedKeyboard& keys_;
  const TextConsole& console_;
  bool legendShown_;
  Row expectedLastRow_;
};

// Where the text began; nullopt when the entry could have scrolled the
// window, which moves it: a text reaching row 24 scrolls when Enter takes
// the cursor to the next row.
std::optional<int> textStartCell(const Scene& scene) {
  const int start = (scene.row - 1) * screenColumns + (scene.column - 1) + static_cast<int>(scene.prompt.size());
  const int cursorCellAtLimit = start + static_cast<int>(maxLineLength);
  return cursorCellAtLimit < (windowRows - 1) * screenColumns ? std::optional<int>(start) : std::nullopt;
}

std::string returnedTextViolation(const std::string& text, const TextConsole& console, const Scene& scene) {
  if (text.size() > maxLineLength) return "a text longer than 255 characters";
  if (text.find('\0') != std::string::npos) return "a text holding the code 0";
  if (console.cursorShape() != CursorShape::Hidden) return "the cursor left visible after Enter";
  if (console.cursorColumn() != 1 || console.cursorAfterRow()) return "the cursor not at column 1 after Enter";
  if (console.colours() != scene.colours) return "the colours in force changed";
  const std::optional<int> start = textStartCell(scene);
  if (!start) return "";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cellIndex = *start + static_cast<int>(i);
    const Cell shown = console.cell(1 + cellIndex / screenColumns, 1 + cellIndex % screenColumns);
    if (shown != Cell{static_cast<std::uint8_t>(text[i]), scene.colours}) {
      return "the screen does not show the returned text at index " + std::to_string(i);
    }
  }
  return "";
}

}  // namespace

std::string lineEditingViolation(std::span<const std::uint8_t> input) {
  if (input.size() < sceneBytes) return "";
  const Scene scene = sceneOf(input);
  TextConsole console;
  setUp(console, scene);
  testing::ScriptedKeyboard keys(scene.fromConsole);
  scriptKeys(keys, input.subspan(sceneBytes));
  WatchingKeyboard keyboard(keys, console, scene.legendShown);
  std::string broken;
  std::string text;
  try {
    readLine(console, keyboard, scene.prompt, entryStep, text);
    broken = returnedTextViolation(text, console, scene);
  } catch (const BreakEnding&) {
  } catch (const FatalError& error) {
    if (error.code != code::inputPastEnd || error.step != entryStep) broken = "a failure other than the end of input";
  }
  keyboard.check();
  return keyboard.broken.empty() ? broken : keyboard.broken;
}

}  // namespace quimbrel::fuzzing
