#include "editor/line_editor.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <utility>

#include "editor/line_editor_keys.h"
#include "errors/control_bytes.h"
#include "errors/endings.h"

namespace quimbrel {
namespace {

// Typed-ahead characters are entered together, so a paste costs one screen
// update per batch instead of one per character.
constexpr std::size_t batchLimit = 16;
constexpr int tabWidth = 8;

// The state of one call. The editor knows its text's place on the screen
// only through the cursor, so every screen change is a move relative to it.
// Where nothing shows the console (no cells kept, no placement that can
// fail) the screen is left alone: whoever writes after the line places the
// cursor first, so only the text, the bells and the legend's flag count.
struct LineEditor {
  TextConsole& console;
  std::string& text;
  bool unseen = console.drawingUnseen();
  std::size_t cursor = 0;
  bool insertMode = false;
  std::string batch{};
};

std::uint8_t glyphAt(const LineEditor& editor, std::size_t index) {
  return static_cast<std::uint8_t>(editor.text[index]);
}

void moveLeftBy(TextConsole& console, std::size_t cells) {
  for (; cells > 0; --cells) console.moveLeft();
}

// The cursor never rests after the row: the cell under it (a space at the
// end of the text) is written into column 1 of the next row, scrolling if
// need be, and the cursor steps back onto it.
void settleAtRowEnd(LineEditor& editor) {
  if (editor.unseen || !editor.console.cursorAfterRow()) return;
  editor.console.writeChar(editor.cursor < editor.text.size() ? glyphAt(editor, editor.cursor) : ' ');
  editor.console.moveLeft();
}

// Where the text stood before an action, and the first index whose cell
// must be written again (never beyond the old cursor).
struct Change {
  std::size_t oldCursor;
  std::size_t oldLength;
  std::size_t firstChanged;
};

Change changeFrom(const LineEditor& editor, std::size_t firstChanged) {
  return {editor.cursor, editor.text.size(), firstChanged};
}

// Writes only the text from the first changed index and the spaces over
// the cells the text gave up, then brings the cursor to its index.
void updateScreen(LineEditor& editor, const Change& change) {
  if (editor.unseen) return;
  TextConsole& console = editor.console;
  moveLeftBy(console, change.oldCursor - change.firstChanged);
  console.writeText(std::string_view(editor.text).substr(change.firstChanged));
  if (change.oldLength > editor.text.size()) {
    const std::size_t lost = change.oldLength - editor.text.size();
    console.writeRun(' ', lost);
    moveLeftBy(console, lost);
  }
  moveLeftBy(console, editor.text.size() - editor.cursor);
  settleAtRowEnd(editor);
}

// Typed characters, the spaces of a Tab or the space of Right at the end:
// all of them go in at the cursor, or none (one bell) when the text would
// pass its limit.
void enterCharacters(LineEditor& editor, std::string_view characters) {
  const std::size_t at = editor.cursor;
  const std::size_t reach = editor.insertMode ? editor.text.size() + characters.size() : at + characters.size();
  if (reach > maxLineLength) {
    editor.console.bell();
    return;
  }
  const Change change = changeFrom(editor, at);
  // At the end of the text (as typing mostly is) both modes just add.
  if (at == editor.text.size()) {
    editor.text.append(characters);
  } else if (editor.insertMode) {
    editor.text.insert(at, characters);
  } else {
    editor.text.replace(at, std::min(characters.size(), editor.text.size() - at), characters);
  }
  editor.cursor = at + characters.size();
  updateScreen(editor, change);
}

void enterBatch(LineEditor& editor) {
  if (editor.batch.empty()) return;
  enterCharacters(editor, editor.batch);
  editor.batch.clear();
}

void addToBatch(LineEditor& editor, std::uint8_t character) {
  if (editor.batch.size() == batchLimit) enterBatch(editor);
  editor.batch.push_back(static_cast<char>(character));
}

void stepLeft(LineEditor& editor) {
  if (editor.cursor == 0) return;
  if (!editor.unseen) editor.console.moveLeft();
  --editor.cursor;
}

// Rewriting the character under the cursor is what carries the cursor on,
// over the end of a row as well.
void stepRight(LineEditor& editor) {
  if (!editor.unseen) editor.console.writeChar(glyphAt(editor, editor.cursor));
  ++editor.cursor;
  settleAtRowEnd(editor);
}

void moveTo(LineEditor& editor, std::size_t index) {
  const Change change = changeFrom(editor, editor.cursor);
  editor.cursor = index;
  updateScreen(editor, change);
}

void moveToEnd(LineEditor& editor) { moveTo(editor, editor.text.size()); }

bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void wordLeft(LineEditor& editor) {
  const auto before = [&editor] { return editor.text[editor.cursor - 1]; };
  while (editor.cursor > 0 && !isWordCharacter(before())) stepLeft(editor);
  while (editor.cursor > 0 && isWordCharacter(before())) stepLeft(editor);
}

void wordRight(LineEditor& editor) {
  const auto under = [&editor] { return editor.text[editor.cursor]; };
  const auto atEnd = [&editor] { return editor.cursor == editor.text.size(); };
  while (!atEnd() && isWordCharacter(under())) stepRight(editor);
  while (!atEnd() && !isWordCharacter(under())) stepRight(editor);
}

// Removes `count` characters from `index` on; the cursor ends at `index`.
void removeCharacters(LineEditor& editor, std::size_t index, std::size_t count) {
  const Change change = changeFrom(editor, index);
  editor.text.erase(index, count);
  editor.cursor = index;
  updateScreen(editor, change);
}

void rubOut(LineEditor& editor) {
  if (editor.text.empty()) return;
  removeCharacters(editor, editor.cursor > 0 ? editor.cursor - 1 : 0, 1);
}

void deleteUnder(LineEditor& editor) {
  if (editor.cursor < editor.text.size()) removeCharacters(editor, editor.cursor, 1);
}

void cutToEnd(LineEditor& editor) {
  if (editor.cursor < editor.text.size()) removeCharacters(editor, editor.cursor, editor.text.size() - editor.cursor);
}

void eraseLine(LineEditor& editor) {
  if (!editor.text.empty()) removeCharacters(editor, 0, editor.text.size());
}

void right(LineEditor& editor) {
  if (editor.cursor < editor.text.size()) {
    stepRight(editor);
  } else {
    enterCharacters(editor, " ");
  }
}

void tab(LineEditor& editor) {
  const std::size_t spaces = tabWidth - editor.cursor % tabWidth;
  enterCharacters(editor, std::string(spaces, ' '));
}

void applyInsertEffect(LineEditor& editor, InsertEffect effect) {
  if (effect == InsertEffect::Off) editor.insertMode = false;
  if (effect == InsertEffect::Switched) editor.insertMode = !editor.insertMode;
}

enum class Outcome { Continue, Accepted };

Outcome perform(LineEditor& editor, EditAction action) {
  switch (action) {
    case EditAction::Accept: moveToEnd(editor); return Outcome::Accepted;
    case EditAction::EraseLine: eraseLine(editor); break;
    case EditAction::RubOut: rubOut(editor); break;
    case EditAction::DeleteUnder: deleteUnder(editor); break;
    case EditAction::Tab: tab(editor); break;
    case EditAction::Left: stepLeft(editor); break;
    case EditAction::Right: right(editor); break;
    case EditAction::Home: moveTo(editor, 0); break;
    case EditAction::End: moveToEnd(editor); break;
    case EditAction::WordLeft: wordLeft(editor); break;
    case EditAction::WordRight: wordRight(editor); break;
    case EditAction::CutToEnd: cutToEnd(editor); break;
    case EditAction::SwitchLegend: editor.console.setLegendShown(!editor.console.legendShown()); break;
    case EditAction::Break: moveToEnd(editor); throw BreakEnding{};
    case EditAction::Bell: editor.console.bell(); break;
    case EditAction::Nothing:
    case EditAction::EnterCharacter: break;
  }
  return Outcome::Continue;
}

// Redirected input gives bytes; a byte 0 cannot be part of a text, so it
// stands for the character 254.
constexpr std::uint8_t zeroByteCharacter = 254;

Key keyFromInput(Key key, bool fromConsole) {
  if (!fromConsole && key == characterKey(0)) return characterKey(zeroByteCharacter);
  return key;
}

// The bytes of redirected input that type their character (0 included, as
// 254), from the key table once.
const std::array<bool, 256>& characterBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> types{};
    for (std::size_t byte = 0; byte < types.size(); ++byte) {
      const Key typed = keyFromInput(characterKey(static_cast<std::uint8_t>(byte)), false);
      types[byte] = bindingOf(typed).action == EditAction::EnterCharacter;
    }
    return types;
  }();
  return table;
}

// The bytes from the first that type their character, and whether a byte
// 0 is among them (rare: it then stands for 254).
struct CharacterRun {
  std::size_t length;
  bool holdsZero;
};

// Every byte from 0x20 on types its character (the key table holds to it
// when it compiles): only the control bytes are looked up.
CharacterRun characterRun(std::span<const std::uint8_t> bytes) {
  const std::array<bool, 256>& types = characterBytes();
  CharacterRun run{0, false};
  for (;;) {
    run.length = firstControlByte(bytes, run.length);
    if (run.length == bytes.size() || !types[bytes[run.length]]) return run;
    run.holdsZero = run.holdsZero || bytes[run.length] == 0;
    ++run.length;
  }
}

// The characters of redirected input already read, up to the first byte
// that is not one, go into the batches as waitKey() would give them one by
// one. No wait comes between them, so nothing would show the cursor they
// would each show and hide.
void takeCharactersAhead(LineEditor& editor, Keyboard& keyboard) {
  const std::span<const std::uint8_t> ahead = keyboard.bytesAhead();
  const CharacterRun characters = characterRun(ahead);
  const std::size_t run = characters.length;
  for (std::size_t taken = 0; taken < run;) {
    if (editor.batch.size() == batchLimit) enterBatch(editor);
    const std::size_t part = std::min(run - taken, batchLimit - editor.batch.size());
    editor.batch.append(reinterpret_cast<const char*>(ahead.data() + taken), part);
    if (characters.holdsZero) {
      std::replace(editor.batch.end() - static_cast<std::ptrdiff_t>(part), editor.batch.end(), '\0',
                   static_cast<char>(zeroByteCharacter));
    }
    taken += part;
  }
  keyboard.takeBytesAhead(run);
}

// Where nothing shows the console, a whole line already read (its
// characters, then Enter) is its text as typed: a fresh editor would take
// every batch of it at the end of the text, none would pass the limit, and
// the moves of the cursor go unseen. Otherwise nothing is taken.
bool takeLineAhead(Keyboard& keyboard, std::string& text) {
  const std::span<const std::uint8_t> ahead = keyboard.bytesAhead();
  const CharacterRun characters = characterRun(ahead);
  const std::size_t run = characters.length;
  if (run == ahead.size() || run > maxLineLength) return false;
  if (bindingOf(characterKey(ahead[run])).action != EditAction::Accept) return false;
  text.clear();
  text.append(reinterpret_cast<const char*>(ahead.data()), run);
  if (characters.holdsZero) {
    std::replace(text.begin(), text.end(), '\0', static_cast<char>(zeroByteCharacter));
  }
  keyboard.takeBytesAhead(run + 1);
  return true;
}

// The cursor is shown only while a key is awaited, in the shape of the mode.
std::optional<Key> awaitKey(LineEditor& editor, Keyboard& keyboard) {
  if (editor.unseen) return keyboard.waitKey();
  editor.console.setCursorShape(editor.insertMode ? CursorShape::LowerHalf : CursorShape::Underline);
  std::optional<Key> key = keyboard.waitKey();
  editor.console.setCursorShape(CursorShape::Hidden);
  return key;
}

void editLine(TextConsole& console, Keyboard& keyboard, std::string_view prompt, Step step, std::string& text) {
  // Redirected input has no "waiting" to test: its batches fill to the limit.
  const bool fromConsole = keyboard.isConsole();
  if (!fromConsole && console.drawingUnseen() && takeLineAhead(keyboard, text)) return;
  text.clear();
  LineEditor editor{console, text};
  if (!editor.unseen) console.writeText(prompt);
  settleAtRowEnd(editor);
  for (;;) {
    if (fromConsole && !editor.batch.empty() && !keyboard.keyWaiting()) enterBatch(editor);
    if (!fromConsole) takeCharactersAhead(editor, keyboard);
    const std::optional<Key> key = awaitKey(editor, keyboard);
    if (!key) {
      // Like any key without a character, the end of input takes the batch first.
      enterBatch(editor);
      moveToEnd(editor);
      throw FatalError(code::inputPastEnd, step, Cause{Failure::InputEnded});
    }
    const Key typed = keyFromInput(*key, fromConsole);
    const KeyBinding binding = bindingOf(typed);
    if (binding.action == EditAction::EnterCharacter) {
      addToBatch(editor, typed.code);
      continue;
    }
    enterBatch(editor);
    applyInsertEffect(editor, binding.insert);
    if (perform(editor, binding.action) == Outcome::Accepted) break;
  }
  if (!editor.unseen) console.endLine();
}

}  // namespace

// A machine short of memory can refuse the line's bytes: that is the memory
// for text exhausted, at the step of the line being typed.
void readLine(TextConsole& console, Keyboard& keyboard, std::string_view prompt, Step step, std::string& text) {
  try {
    editLine(console, keyboard, prompt, step, text);
  } catch (const std::bad_alloc&) {
    throw FatalError(code::outOfStringSpace, step, Cause{Failure::LineNoMemory});
  }
}

}  // namespace quimbrel
