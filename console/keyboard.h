#pragma once
// Keystrokes, as the PC keyboard gives them, and where they come from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quimbrel {

enum class KeyId : std::uint8_t {
  Character,  // a key with a character; with Alt or Ctrl see Key::code
  // clang-format off
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // clang-format on
  Tab,          // only as Shift-Tab; a plain Tab is the character 9
  PrintScreen,  // only as Ctrl-PrtSc
  Break,        // Ctrl-Break
  NoGlyph,      // a character typed that code page 437 has no glyph for
};

namespace modifier {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t shift = 1;
inline constexpr std::uint8_t ctrl = 2;
inline constexpr std::uint8_t alt = 4;
}  // namespace modifier

struct Key {
  KeyId id = KeyId::Character;
  std::uint8_t modifiers = modifier::none;
  // KeyId::Character without modifiers: the code page 437 character the key
  // yields, control codes included (Ctrl-A is 1, Enter 13, Esc 27).
  // With Alt (or Ctrl for Ctrl-2): the ASCII of the key pressed, a lower-case
  // letter, a digit or a punctuation mark; such a key yields no character.
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key characterKey(std::uint8_t code) { return {KeyId::Character, modifier::none, code}; }
inline constexpr Key namedKey(KeyId id, std::uint8_t modifiers = modifier::none) { return {id, modifiers, 0}; }
inline constexpr Key altKey(std::uint8_t ascii) { return {KeyId::Character, modifier::alt, ascii}; }

// The character a key yields, or 0 for a key without one (named keys, Alt
// combinations, Ctrl-Break): what a one-key prompt compares.
inline constexpr std::uint8_t characterOf(Key key) {
  return key.id == KeyId::Character && key.modifiers == modifier::none ? key.code : 0;
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a keystroke is there; typed-ahead keys come first, oldest
  // first. nullopt: redirected input has ended.
  virtual std::optional<Key> waitKey() = 0;
  virtual bool keyWaiting() = 0;
  virtual void discardWaiting() = 0;
  // Redirected input: the bytes already read and not yet taken, each the
  // character key of its code, to be taken as a run without a waitKey()
  // each. Empty for the console, whose keys are not bytes.
  virtual std::span<const std::uint8_t> bytesAhead() const { return {}; }
  // Takes the first `count` bytes of bytesAhead(), as that many waitKey()
  // calls would.
  virtual void takeBytesAhead(std::size_t /*count*/) {}
  // False when the keys are bytes of redirected standard input.
  virtual bool isConsole() const = 0;
};

}  // namespace quimbrel
