// Redirected input takes the characters already read as a run: the lines,
// the screen at every read and the bells must be those of the same bytes
// taken one waitKey() at a time.

#include <gtest/gtest.h>

#include <random>
#include <span>

#include "line_editor_fixture.h"

namespace quimbrel::testing {
namespace {

using namespace std::string_literals;

// The console as a picture: every cell, the cursor and its shape, the bells.
std::string pictureOf(const TextConsole& console) {
  std::string out;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& c = console.cell(row, column);
      out += {static_cast<char>(c.glyph), static_cast<char>(c.colours.foreground),
              static_cast<char>(c.colours.background)};
    }
  }
  return out + std::to_string(console.cursorRow()) + "," + std::to_string(console.cursorColumn()) +
         (console.cursorAfterRow() ? "+" : "") + " shape " + std::to_string(static_cast<int>(console.cursorShape())) +
         " bells " + std::to_string(console.bellCount());
}

// Redirected input read `readSize` bytes at a time. With `offersAhead` what
// was read is offered as bytes ahead, as the real keyboard does; without,
// it comes one waitKey() at a time. Before each read (where the real one
// presents the screen) it takes a picture.
class ReadingKeyboard final : public Keyboard {
 public:
  ReadingKeyboard(const TextConsole& console, std::string bytes, std::size_t readSize, bool offersAhead)
      : console_(console), bytes_(std::move(bytes)), readSize_(readSize), offersAhead_(offersAhead) {}

  std::optional<Key> waitKey() override {
    if (next_ == read_) {
      pictures.push_back(pictureOf(console_));
      if (read_ == bytes_.size()) return std::nullopt;
      read_ = std::min(bytes_.size(), read_ + readSize_);
    }
    return characterKey(static_cast<std::uint8_t>(bytes_[next_++]));
  }
  bool keyWaiting() override { return next_ < read_; }
  void discardWaiting() override {}
  bool isConsole() const override { return false; }
  std::span<const std::uint8_t> bytesAhead() const override {
    if (!offersAhead_) return {};
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()) + next_, read_ - next_};
  }
  void takeBytesAhead(std::size_t count) override { next_ += count; }

  std::vector<std::string> pictures;

 private:
  const TextConsole& console_;
  std::string bytes_;
  std::size_t readSize_;
  bool offersAhead_;
  std::size_t next_ = 0;
  std::size_t read_ = 0;
};

struct Outcome {
  std::vector<std::string> lines;
  std::optional<Step> failedAt;
  std::vector<std::string> pictures;
  std::string end;
  std::uint64_t bells = 0;
  bool legend = false;
};

// The five address lines typed from `bytes`, as far as they reach; on a
// console that keeps no cells from the form on where `unseen`.
Outcome typed(const std::string& bytes, std::size_t readSize, bool offersAhead, bool unseen = false) {
  TextConsole console;
  drawEnvelope(console);
  if (unseen) console.stopKeepingCells();
  ReadingKeyboard keyboard(console, bytes, readSize, offersAhead);
  Outcome outcome;
  // Each line typed into the one before it, as the dialogue does.
  std::string text = "left from before";
  try {
    for (int line = 1; line <= 5; ++line) {
      enterAddressLine(console, keyboard, line, text);
      outcome.lines.push_back(text);
    }
  } catch (const FatalError& error) {
    outcome.failedAt = error.step;
  }
  outcome.pictures = keyboard.pictures;
  outcome.end = pictureOf(console);
  outcome.bells = console.bellCount();
  outcome.legend = console.legendShown();
  return outcome;
}

// Mostly letters, with every kind of byte an input file may hold among
// them: Enter, Backspace, Tab, Esc, byte 0, the line feed, the editing
// controls, insert mode, the legend, the bell.
std::string randomBytes(std::mt19937& random) {
  static const std::string others = "\r\b\t\x1b\0\n\x02\x06\x0b\x0e\x05\x12\x14\x07\x1d\x1c\xfe"s;
  std::uniform_int_distribution<int> length(0, 700);
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<std::size_t> other(0, others.size() - 1);
  std::string bytes;
  for (int n = length(random); n > 0; --n) {
    bytes += kind(random) == 0 ? others[other(random)] : static_cast<char>(letter(random));
  }
  return bytes;
}

std::vector<std::string> inputsOfAllKinds() {
  std::vector<std::string> inputs = {
      "Ann Example\r1 Main Street\rSpringfield\r\rFar Country\r",
      std::string(300, 'x') + "\r" + std::string(239, 'y') + "ABCDEFGHIJKLMNOPQ\rend",
      // The longest line, and one character more, each whole before Enter.
      std::string(255, 'x') + "\r" + std::string(256, 'y') + "\r",
      "a\0b\0\0c\r\0\r"s,
      "abc\x02xy\x12zz\tq\b\x1bnew\r\x14shown\r",
      "",
  };
  std::mt19937 random(14);
  for (int n = 0; n < 150; ++n) inputs.push_back(randomBytes(random));
  return inputs;
}

TEST(LineEditorReadAhead, BytesTakenAsARunDoWhatTheyDoOneByOne) {
  for (const std::string& bytes : inputsOfAllKinds()) {
    for (const std::size_t readSize : {1u, 7u, 16u, 17u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes read " << readSize << " at a time");
      const Outcome oneByOne = typed(bytes, readSize, false);
      const Outcome asRuns = typed(bytes, readSize, true);
      EXPECT_EQ(asRuns.lines, oneByOne.lines);
      EXPECT_EQ(asRuns.failedAt, oneByOne.failedAt);
      EXPECT_TRUE(asRuns.pictures == oneByOne.pictures) << "the screen differs at a read";
      EXPECT_TRUE(asRuns.end == oneByOne.end) << "the screen differs at the end";
    }
  }
}

// Where nothing shows the console the editor leaves the screen alone: the
// lines, the failure, the bells and the legend are those of a screen that
// is kept.
TEST(LineEditorReadAhead, AnUnseenScreenTypesTheSameLines) {
  for (const std::string& bytes : inputsOfAllKinds()) {
    for (const std::size_t readSize : {1u, 16u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes read " << readSize << " at a time");
      const Outcome seen = typed(bytes, readSize, true);
      const Outcome unseen = typed(bytes, readSize, true, true);
      EXPECT_EQ(unseen.lines, seen.lines);
      EXPECT_EQ(unseen.failedAt, seen.failedAt);
      EXPECT_EQ(unseen.bells, seen.bells);
      EXPECT_EQ(unseen.legend, seen.legend);
    }
  }
}

}  // namespace
}  // namespace quimbrel::testing
