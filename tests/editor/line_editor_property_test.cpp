// Random key sequences against a small model of the line written here from
// the rules, not from the editor: after every key (or typed-ahead group)
// the text, cursor, mode, bells and the screen cells must agree with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "line_editor_fixture.h"

namespace quimbrel::testing {
namespace {

enum class Op {
  // clang-format off
  Type, RubOut, Delete, Tab, SwitchInsert, Left, Right, Home, End, WordLeft, WordRight, Cut, Erase, CtrlJ,
  Bell, Ignore, Legend,
  // clang-format on
};

struct PaletteKey {
  Key key;
  Op op;
};

using modifier::ctrl;

const PaletteKey editingKeys[] = {
    {backspaceKey, Op::RubOut},
    {key(KeyId::Delete), Op::Delete},
    {tabKey, Op::Tab},
    {key(KeyId::Insert), Op::SwitchInsert},
    {ctrlKey('R'), Op::SwitchInsert},
    {key(KeyId::Left), Op::Left},
    {characterKey(29), Op::Left},
    {key(KeyId::Right), Op::Right},
    {characterKey(28), Op::Right},
    {key(KeyId::Home), Op::Home},
    {ctrlKey('K'), Op::Home},
    {key(KeyId::End), Op::End},
    {ctrlKey('N'), Op::End},
    {key(KeyId::Left, ctrl), Op::WordLeft},
    {ctrlKey('B'), Op::WordLeft},
    {key(KeyId::Right, ctrl), Op::WordRight},
    {ctrlKey('F'), Op::WordRight},
    {key(KeyId::End, ctrl), Op::Cut},
    {ctrlKey('E'), Op::Cut},
    {ctrlKey('J'), Op::CtrlJ},
    {key(KeyId::Up), Op::Bell},
    {altKey('x'), Op::Bell},
    {key(KeyId::NoGlyph), Op::Bell},
    {key(KeyId::F3), Op::Ignore},
    {altKey(','), Op::Ignore},
    {ctrlT, Op::Legend},
};
const PaletteKey erasingKeys[] = {{escKey, Op::Erase}, {ctrlKey('U'), Op::Erase}};

bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct LineModel {
  int startOffset;      // columns before the text on its first row
  std::size_t covered;  // cells from the text start that the editor has written
  std::string text{};
  std::size_t cursor = 0;
  bool insert = false;
  std::uint64_t bells = 0;
  bool legend = false;

  bool isWordStart(std::size_t k) const {
    return isWordCharacter(text[k]) && (k == 0 || !isWordCharacter(text[k - 1]));
  }

  void enter(const std::string& characters) {
    const std::size_t n = characters.size();
    if ((insert ? text.size() : cursor) + n > maxLineLength) {
      ++bells;
      return;
    }
    if (insert) {
      text.insert(cursor, characters);
    } else {
      text.resize(std::max(text.size(), cursor + n));
      text.replace(cursor, n, characters);
    }
    cursor += n;
  }

  void act(Op op) {
    switch (op) {
      case Op::Type: break;
      case Op::RubOut:
        if (cursor > 0)
          text.erase(--cursor, 1);
        else if (!text.empty())
          text.erase(0, 1);
        break;
      case Op::Delete:
        if (cursor < text.size()) text.erase(cursor, 1);
        break;
      case Op::Tab: enter(std::string(8 - cursor % 8, ' ')); break;
      case Op::SwitchInsert: insert = !insert; break;
      // clang-format off
      case Op::Left: if (cursor > 0) --cursor; break;
      case Op::Right: if (cursor < text.size()) ++cursor; else enter(" "); break;
      // clang-format on
      case Op::Home: cursor = 0; break;
      case Op::End: cursor = text.size(); break;
      case Op::WordLeft: {
        std::size_t k = cursor;
        while (k > 0 && !isWordStart(--k)) {
        }
        cursor = k;
        break;
      }
      case Op::WordRight: {
        std::size_t k = cursor + 1;
        while (k < text.size() && !isWordStart(k)) ++k;
        cursor = std::min(k, text.size());
        break;
      }
      case Op::Cut: text.resize(cursor); break;
      case Op::Erase:
        text.clear();
        cursor = 0;
        break;
      case Op::CtrlJ: break;
      case Op::Bell: ++bells; break;
      case Op::Ignore: break;
      case Op::Legend: legend = !legend; break;
    }
  }

  void noteCoverage() {
    covered = std::max(covered, text.size());
    // A text ending in column 80 gets the cursor's cell on the next row.
    if (cursor == text.size() && !text.empty() && (startOffset + text.size()) % screenColumns == 0) {
      covered = std::max(covered, text.size() + 1);
    }
  }

  void press(Op op) {
    const bool endsInsert = op == Op::Left || op == Op::Right || op == Op::Home || op == Op::End ||
                            op == Op::WordLeft || op == Op::WordRight || op == Op::Cut || op == Op::Erase ||
                            op == Op::CtrlJ;
    if (endsInsert) insert = false;
    act(op);
    noteCoverage();
  }

  void flush(std::string& batch) {
    if (batch.empty()) return;
    enter(batch);
    batch.clear();
    noteCoverage();
  }

  // One group of keys typed ahead together: characters in batches of 16.
  void play(const std::vector<PaletteKey>& keys) {
    std::string batch;
    for (const PaletteKey& k : keys) {
      if (k.op != Op::Type) {
        flush(batch);
        press(k.op);
        continue;
      }
      if (batch.size() == 16) flush(batch);
      batch += static_cast<char>(k.key.code);
    }
    flush(batch);
  }
};

// Characters that are typed: printable ones most, some control codes and
// codes above 127 too.
Key randomCharacter(std::mt19937& random) {
  static const std::uint8_t controls[] = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};
  switch (random() % 8) {
    case 0: return characterKey(controls[random() % std::size(controls)]);
    case 1: return characterKey(static_cast<std::uint8_t>(128 + random() % 128));
    case 2: return characterKey(' ');
    default: return characterKey(static_cast<std::uint8_t>(33 + random() % 94));
  }
}

PaletteKey randomKey(std::mt19937& random) {
  if (random() % 2 == 0) return {randomCharacter(random), Op::Type};
  if (random() % 40 == 0) return erasingKeys[random() % std::size(erasingKeys)];
  return editingKeys[random() % std::size(editingKeys)];
}

std::vector<std::vector<PaletteKey>> randomGroups(std::mt19937& random) {
  std::vector<std::vector<PaletteKey>> groups(1 + random() % 240);
  for (auto& group : groups) {
    if (random() % 6 != 0) {
      group.push_back(randomKey(random));
      continue;
    }
    const std::size_t length = 2 + random() % 40;  // a paste, now and then with another key in it
    for (std::size_t i = 0; i < length; ++i) group.push_back({randomCharacter(random), Op::Type});
    if (random() % 3 == 0)
      group.insert(group.begin() + static_cast<std::ptrdiff_t>(random() % length), randomKey(random));
  }
  return groups;
}

// A screen of varied cells in colours the editor never uses, so that any
// cell it writes or fails to write shows.
TextConsole patternedScreen() {
  TextConsole console;
  for (int row = 1; row <= screenRows; ++row) {
    console.placeCursor(row, 1, Step::EnterLine1);
    for (int column = 1; column <= screenColumns; ++column) {
      console.setColours(Colours{static_cast<std::uint8_t>(1 + (row + column) % 6), 0});
      console.writeChar(static_cast<std::uint8_t>(32 + (row * 31 + column * 7) % 224));
    }
  }
  return console;
}

struct Start {
  int row;
  int column;
  std::string prompt;
};

// Where the text begins once the prompt is written, and whether writing
// the prompt ended in column 80 (which puts a blank at the text start).
ScreenPosition textStart(const Start& start) { return positionOf(start.row, start.column, start.prompt.size()); }

// What differs from the model, or nothing; cells from the text start up to
// `reach` are compared.
std::string mismatch(const TextConsole& console, const TextConsole& background, ScreenPosition origin,
                     const LineModel& model, std::size_t reach) {
  if (cursorOf(console) != positionOf(origin.row, origin.column, model.cursor) || console.cursorAfterRow()) {
    return "cursor at row " + std::to_string(console.cursorRow()) + ", column " +
           std::to_string(console.cursorColumn());
  }
  if (console.cursorShape() != (model.insert ? CursorShape::LowerHalf : CursorShape::Underline)) return "shape";
  if (console.bellCount() != model.bells) return std::to_string(console.bellCount()) + " bells";
  if (console.legendShown() != model.legend) return "legend";
  for (std::size_t q = 0; q < reach; ++q) {
    const ScreenPosition p = positionOf(origin.row, origin.column, q);
    const Cell expected = q < model.text.size() ? Cell{static_cast<std::uint8_t>(model.text[q]), blackOnGrey}
                          : q < model.covered   ? Cell{' ', blackOnGrey}
                                                : background.cell(p.row, p.column);
    if (console.cell(p.row, p.column) != expected) {
      return "cell of index " + std::to_string(q) + " holds " + std::to_string(console.cell(p.row, p.column).glyph);
    }
  }
  return {};
}

struct SequenceFailed {};

constexpr std::size_t nearReach = 8;
constexpr std::size_t wholeReach = maxLineLength + 1 + screenColumns;

TEST(LineEditorProperty, RandomKeySequencesAgreeWithAModelOfTheLine) {
  std::mt19937 random(20240611);
  const TextConsole background = patternedScreen();
  for (int sequence = 0; sequence < 1000; ++sequence) {
    Start start{2 + static_cast<int>(random() % 16), 1 + static_cast<int>(random() % 80),
                random() % 4 == 0 ? "" : promptOf(1 + static_cast<int>(random() % 5))};
    const ScreenPosition origin = textStart(start);
    const bool promptEndsRow = !start.prompt.empty() && (start.column - 1 + start.prompt.size()) % screenColumns == 0;
    LineModel model{origin.column - 1, promptEndsRow ? 1u : 0u};

    const auto groups = randomGroups(random);
    KeyGroups keys;
    for (const auto& group : groups) {
      keys.emplace_back();
      for (const PaletteKey& k : group) keys.back().push_back(k.key);
    }
    keys.push_back({enterKey});

    TextConsole console = background;
    console.placeCursor(start.row, start.column, Step::EnterLine1);
    console.setColours(blackOnGrey);
    GroupedKeyboard keyboard(console, keys);
    std::size_t played = 0;
    keyboard.beforeGroup = [&](std::size_t group) {
      while (played < group) model.play(groups[played++]);
      // The cells near the text after every group; all of them before Enter.
      const std::size_t reach = group == groups.size() ? wholeReach : model.covered + nearReach;
      if (const std::string fault = mismatch(console, background, origin, model, reach); !fault.empty()) {
        ADD_FAILURE() << "sequence " << sequence << ", after group " << group << ": " << fault << "\nmodel text ("
                      << model.text.size() << "): " << model.text << "\nmodel cursor " << model.cursor;
        throw SequenceFailed{};
      }
      ASSERT_LE(model.text.size(), maxLineLength);
    };
    try {
      const std::string text = typedLine(console, keyboard, start.prompt, Step::EnterLine1);
      EXPECT_EQ(text, model.text);
      EXPECT_LE(text.size(), maxLineLength);
    } catch (const SequenceFailed&) {
      return;
    }
  }
}

}  // namespace
}  // namespace quimbrel::testing
