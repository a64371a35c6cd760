#include "bench/first_frame.h"

#include <optional>

#include "app/dialogue.h"
#include "console/cp437.h"

namespace quimbrel::bench {
namespace {

// The dialogue is stopped at its first wait for a key.
struct FirstWait {};

class CapturingKeyboard final : public Keyboard {
 public:
  explicit CapturingKeyboard(const TextConsole& console) : console_(console) {}
  std::optional<Key> waitKey() override {
    captured = console_;
    throw FirstWait{};
  }
  bool keyWaiting() override { return false; }
  void discardWaiting() override {}
  bool isConsole() const override { return true; }

  std::optional<TextConsole> captured;

 private:
  const TextConsole& console_;
};

class UnusedPort final : public PrinterPort {
 public:
  std::optional<DeviceFault> open() override { return DeviceFault::Unavailable; }
  std::optional<DeviceFault> writeByte(std::uint8_t) override { return DeviceFault::Unavailable; }
  void close() override {}
};

}  // namespace

TextConsole firstFrameModel() {
  TextConsole console;
  CapturingKeyboard keyboard(console);
  HeadlessDisplay display;
  const Settings settings{"PROPORTIONAL", 3, 10};
  UnusedPort port;
  PrinterChannel printer(port);
  Dialogue dialogue{console, keyboard, display, settings, printer};
  try {
    runDialogue(dialogue);
  } catch (const FirstWait&) {
  }
  return keyboard.captured.value();
}

bool screenShows(const testing::VirtualScreen& screen, const TextConsole& model) {
  if (!screen.cursorVisible() || screen.cursorRow() != model.cursorRow() ||
      screen.cursorColumn() != model.cursorColumn()) {
    return false;
  }
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& expected = model.cell(row, column);
      const testing::ColourPair colours{expected.colours.foreground, expected.colours.background};
      if (!testing::looksLike(screen.cell(row, column), unicodeOf(expected.glyph), colours)) return false;
    }
  }
  return true;
}

}  // namespace quimbrel::bench
