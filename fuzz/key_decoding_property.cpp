#include "fuzz/key_decoding_property.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace quimbrel::fuzzing {
namespace {

// Terminal types whose key strings differ from the xterm ones, and a name
// without an entry.
constexpr std::array<const char*, 8> terminalTypes = {"xterm-256color", "linux",         "vt220", "rxvt-unicode",
                                                      "screen",         "tmux-256color", "dumb",  "no-such-terminal"};

constexpr std::uint8_t pcModifiers = modifier::shift | modifier::ctrl | modifier::alt;

bool isNamed(KeyId id) { return id != KeyId::Character && id <= KeyId::NoGlyph; }

// The keys of keyboard.h: a character (without modifiers), Alt with a
// printable ASCII key (letters in lower case), Ctrl-2, or a named key with
// code 0, Shift-Tab and Ctrl-PrtSc only in those combinations.
std::string keyViolation(const Key& key) {
  if ((key.modifiers & ~pcModifiers) != 0) return "modifier bits outside Shift, Ctrl and Alt";
  if (key.id == KeyId::Character) {
    if (key.modifiers == modifier::none) return "";
    if (key.modifiers == modifier::ctrl) return key.code == '2' ? "" : "Ctrl with a character other than 2";
    if (key.modifiers != modifier::alt) return "a character key with Shift or several modifiers";
    if (key.code <= ' ' || key.code >= 0x7F) return "Alt with a key that is not printable ASCII";
    if (key.code >= 'A' && key.code <= 'Z') return "Alt with an upper-case letter";
    return "";
  }
  if (!isNamed(key.id)) return "a key identity outside the enumeration";
  if (key.code != 0) return "a named key with a character code";
  if (key.id == KeyId::Tab && key.modifiers != modifier::shift) return "Tab as a named key without Shift";
  if (key.id == KeyId::PrintScreen && key.modifiers != modifier::ctrl) return "PrtSc without Ctrl";
  if (key.id == KeyId::Break && key.modifiers != modifier::none) return "Ctrl-Break with modifiers";
  if (key.id == KeyId::NoGlyph && key.modifiers != modifier::none) return "a character without a glyph, with modifiers";
  return "";
}

std::string keysViolation(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    std::string broken = keyViolation(key);
    if (!broken.empty()) return broken;
  }
  return "";
}

// Everything the bytes give, held bytes taken as they stand at the end.
std::vector<Key> decodeInReads(KeyDecoder& decoder, std::string_view bytes, std::size_t readSize, std::string& broken) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    const std::size_t count = std::min(readSize, bytes.size());
    const std::vector<Key> some = decoder.decode(bytes.substr(0, count));
    keys.insert(keys.end(), some.begin(), some.end());
    bytes.remove_prefix(count);
  }
  const std::vector<Key> rest = decoder.finish();
  keys.insert(keys.end(), rest.begin(), rest.end());
  if (decoder.holdsPartial()) broken = "bytes still held after finish()";
  return keys;
}

// After whatever came before, a plain letter is a plain letter again.
std::string recoveryViolation(KeyDecoder& decoder) {
  const std::vector<Key> keys = decoder.decode("q");
  if (keys != std::vector<Key>{characterKey('q')}) return "a letter after finish() is not decoded as itself";
  return "";
}

// Setting a decoder up reads the terminfo entry, which would take most of
// the time of each input: one decoder per terminal type is kept. finish()
// leaves it holding nothing (checked below), so no input sees another's.
KeyDecoder& decoderFor(std::size_t terminal) {
  static std::array<std::unique_ptr<KeyDecoder>, terminalTypes.size()> decoders;
  if (!decoders[terminal]) decoders[terminal] = std::make_unique<KeyDecoder>(terminalTypes[terminal]);
  return *decoders[terminal];
}

}  // namespace

std::string keyDecodingViolation(std::span<const std::uint8_t> input) {
  if (input.size() < 2) return "";
  KeyDecoder& decoder = decoderFor(input[0] % terminalTypes.size());
  const std::size_t readSize = 1 + input[1] % 32;
  const std::string_view bytes(reinterpret_cast<const char*>(input.data() + 2), input.size() - 2);

  std::string broken;
  const std::vector<Key> keys = decodeInReads(decoder, bytes, readSize, broken);
  if (broken.empty()) broken = keysViolation(keys);
  if (broken.empty()) broken = recoveryViolation(decoder);
  if (!broken.empty()) return broken;
  // The terminal's bytes arrive in reads cut anywhere: the keys must not
  // depend on where.
  if (decodeInReads(decoder, bytes, bytes.size() + 1, broken) != keys) {
    return "the keys depend on how the bytes are cut into reads";
  }
  return broken;
}

}  // namespace quimbrel::fuzzing
