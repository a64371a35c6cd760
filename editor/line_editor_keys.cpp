#include "editor/line_editor_keys.h"

#include <algorithm>
#include <array>

namespace quimbrel {
namespace {

// A run of keys with the same binding: named keys firstId..lastId, or
// character keys with codes firstCode..lastCode; modifiers match exactly.
struct KeyPattern {
  KeyId firstId;
  KeyId lastId;
  std::uint8_t modifiers;
  std::uint8_t firstCode;
  std::uint8_t lastCode;
};

constexpr KeyPattern characters(std::uint8_t first, std::uint8_t last) {
  return {KeyId::Character, KeyId::Character, modifier::none, first, last};
}
constexpr KeyPattern character(std::uint8_t code) { return characters(code, code); }
// Alt with a letter or digit key, or Ctrl-2: keys that yield no character.
constexpr KeyPattern combined(std::uint8_t modifiers, std::uint8_t first, std::uint8_t last) {
  return {KeyId::Character, KeyId::Character, modifiers, first, last};
}
constexpr KeyPattern named(KeyId id, std::uint8_t modifiers = modifier::none) { return {id, id, modifiers, 0, 0}; }
constexpr KeyPattern namedRun(KeyId first, KeyId last, std::uint8_t modifiers) {
  return {first, last, modifiers, 0, 0};
}

constexpr bool matches(const KeyPattern& pattern, Key key) {
  if (key.modifiers != pattern.modifiers || key.id < pattern.firstId || key.id > pattern.lastId) return false;
  return key.id != KeyId::Character || (key.code >= pattern.firstCode && key.code <= pattern.lastCode);
}

struct KeyRule {
  KeyPattern keys;
  KeyBinding binding;
};

using enum EditAction;
using enum InsertEffect;
using modifier::alt;
using modifier::ctrl;
using modifier::shift;

constexpr KeyRule keyTable[] = {
    {character(13), {Accept, Off}},
    {character(27), {EraseLine, Off}},
    {character(21), {EraseLine, Off}},
    {character(8), {RubOut, Unchanged}},
    {named(KeyId::Delete), {DeleteUnder, Unchanged}},
    {character(9), {Tab, Unchanged}},
    {named(KeyId::Insert), {Nothing, Switched}},
    {character(18), {Nothing, Switched}},
    {named(KeyId::Left), {Left, Off}},
    {character(29), {Left, Off}},
    {named(KeyId::Right), {Right, Off}},
    {character(28), {Right, Off}},
    {named(KeyId::Home), {Home, Off}},
    {character(11), {Home, Off}},
    {named(KeyId::End), {End, Off}},
    {character(14), {End, Off}},
    {named(KeyId::Left, ctrl), {WordLeft, Off}},
    {character(2), {WordLeft, Off}},
    {named(KeyId::Right, ctrl), {WordRight, Off}},
    {character(6), {WordRight, Off}},
    {named(KeyId::End, ctrl), {CutToEnd, Off}},
    {character(5), {CutToEnd, Off}},
    {character(10), {Nothing, Off}},
    {character(3), {Break, Unchanged}},
    {named(KeyId::Break), {Break, Unchanged}},
    {character(20), {SwitchLegend, Unchanged}},
    {namedRun(KeyId::F1, KeyId::F12, modifier::none), {Nothing, Unchanged}},
    // Keys that only sound the bell.
    {named(KeyId::Up), {Bell, Unchanged}},
    {named(KeyId::Down), {Bell, Unchanged}},
    {named(KeyId::PageUp), {Bell, Unchanged}},
    {named(KeyId::PageDown), {Bell, Unchanged}},
    {named(KeyId::Home, ctrl), {Bell, Unchanged}},
    {named(KeyId::PageUp, ctrl), {Bell, Unchanged}},
    {named(KeyId::PageDown, ctrl), {Bell, Unchanged}},
    {character(7), {Bell, Unchanged}},
    {character(12), {Bell, Unchanged}},
    {characters(30, 31), {Bell, Unchanged}},
    {combined(alt, 'a', 'z'), {Bell, Unchanged}},
    {combined(alt, '0', '9'), {Bell, Unchanged}},
    {combined(alt, '-', '-'), {Bell, Unchanged}},
    {combined(alt, '=', '='), {Bell, Unchanged}},
    {named(KeyId::Tab, shift), {Bell, Unchanged}},
    {combined(ctrl, '2', '2'), {Bell, Unchanged}},
    {named(KeyId::PrintScreen, ctrl), {Bell, Unchanged}},
    {namedRun(KeyId::F1, KeyId::F12, shift), {Bell, Unchanged}},
    {namedRun(KeyId::F1, KeyId::F12, ctrl), {Bell, Unchanged}},
    {namedRun(KeyId::F1, KeyId::F12, alt), {Bell, Unchanged}},
    // A character typed that the text cannot hold: refused like the others.
    {named(KeyId::NoGlyph), {Bell, Unchanged}},
    // The characters that are typed; Ctrl-Backspace yields 127.
    {characters(32, 255), {EnterCharacter, Unchanged}},
    {character(1), {EnterCharacter, Unchanged}},
    {character(4), {EnterCharacter, Unchanged}},
    {characters(15, 17), {EnterCharacter, Unchanged}},
    {character(19), {EnterCharacter, Unchanged}},
    {characters(22, 26), {EnterCharacter, Unchanged}},
};

// Every key the table does not name (Alt with punctuation, Ctrl-Up, ...).
constexpr KeyBinding unnamedKey{Nothing, Unchanged};

constexpr KeyBinding searchTable(Key key) {
  const auto* rule = std::ranges::find_if(keyTable, [key](const KeyRule& r) { return matches(r.keys, key); });
  return rule == std::ranges::end(keyTable) ? unnamedKey : rule->binding;
}

// Most keystrokes are plain characters; their bindings are read from the
// table once, at compile time, into one entry per code.
constexpr std::array<KeyBinding, 256> plainCharacterBindings = [] {
  std::array<KeyBinding, 256> bindings{};
  for (int code = 0; code < 256; ++code) bindings[code] = searchTable(characterKey(static_cast<std::uint8_t>(code)));
  return bindings;
}();

// The line entry passes over the bytes of redirected input from 0x20 on
// eight at a time, as characters that are typed.
static_assert(std::all_of(plainCharacterBindings.begin() + 0x20, plainCharacterBindings.end(),
                          [](KeyBinding binding) { return binding.action == EnterCharacter; }));

}  // namespace

KeyBinding bindingOf(Key key) {
  if (key.id == KeyId::Character && key.modifiers == modifier::none) return plainCharacterBindings[key.code];
  return searchTable(key);
}

}  // namespace quimbrel
