#include "terminal/key_decoder.h"

#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/xterm_key_forms.h"

namespace quimbrel {
namespace {

constexpr Key ctrlTwo{KeyId::Character, modifier::ctrl, '2'};
constexpr int escWaitMilliseconds = 50;

// A control key with Ctrl reported apart (CSI u): the control code itself.
std::optional<Key> ctrlCharacterKey(char32_t code) {
  if (code >= 'a' && code <= 'z') return characterKey(static_cast<std::uint8_t>(code - 0x60));
  if (code >= 'A' && code <= '_') return characterKey(static_cast<std::uint8_t>(code - 0x40));
  if (code == '@' || code == ' ' || code == '2') return ctrlTwo;
  return std::nullopt;
}

std::optional<Key> altCharacterKey(char32_t code) {
  if (code <= ' ' || code >= 0x7F) return std::nullopt;
  const bool upperCase = code >= 'A' && code <= 'Z';
  return altKey(static_cast<std::uint8_t>(upperCase ? code + ('a' - 'A') : code));
}

std::optional<Key> plainCharacterKey(char32_t code) {
  if (code == 0) return ctrlTwo;             // Ctrl-2 and Ctrl-Space send NUL
  if (code == 0x7F) return characterKey(8);  // the terminal's erase key, whichever byte it sends
  if (code < 0x80) return characterKey(static_cast<std::uint8_t>(code));
  if (std::optional<std::uint8_t> glyph = cp437Of(code)) return characterKey(*glyph);
  return namedKey(KeyId::NoGlyph);
}

// A character as a terminal sends it, with the PC modifiers held.
std::optional<Key> modifiedCharacterKey(char32_t code, std::uint8_t modifiers) {
  if (modifiers == modifier::none) return plainCharacterKey(code);
  switch (code) {
    case 8:
    case 0x7F:
      if (modifiers == modifier::ctrl) return characterKey(127);  // Ctrl-Backspace
      return std::nullopt;
    case '\t':
      if (modifiers == modifier::shift) return namedKey(KeyId::Tab, modifier::shift);
      return std::nullopt;
    // Esc pressed twice within the wait comes as Alt-Esc, which a PC
    // keyboard does not give: it is Esc.
    case 0x1B: return modifiers == modifier::alt ? std::optional(characterKey(27)) : std::nullopt;
    default: break;
  }
  if (modifiers == modifier::ctrl) return ctrlCharacterKey(code);
  if (modifiers == modifier::alt) return altCharacterKey(code);
  return std::nullopt;
}

// The key with modifiers held besides. The PC keyboard gives its cursor
// and editing keys the same code with Shift held as without it; its
// function keys have shifted codes of their own.
std::optional<Key> withModifiers(Key key, std::uint8_t modifiers) {
  if (modifiers == modifier::none) return key;
  if (key.id == KeyId::Character) {
    if (key.modifiers != modifier::none) return std::nullopt;
    return modifiedCharacterKey(key.code, modifiers);
  }
  // Keys the PC has in one combination only, and characters without a glyph.
  const bool singleCombination = key.id == KeyId::Tab || key.id == KeyId::PrintScreen || key.id == KeyId::Break;
  if (singleCombination || key.id == KeyId::NoGlyph) return std::nullopt;
  if (key.id >= KeyId::Up && key.id <= KeyId::Delete) modifiers &= static_cast<std::uint8_t>(~modifier::shift);
  key.modifiers = static_cast<std::uint8_t>(key.modifiers | modifiers);
  return key;
}

// Numbers of a parameter string: digits separated by ';', an empty one 0.
// Private markers, sub-parameters, intermediates or numbers past a key's
// reach give none.
std::optional<std::vector<int>> numbersOf(std::string_view body) {
  constexpr int largest = 0x10FFFF;
  std::vector<int> numbers{0};
  for (const char byte : body) {
    if (byte == ';') {
      if (numbers.size() == 3) return std::nullopt;
      numbers.push_back(0);
    } else if (byte >= '0' && byte <= '9') {
      numbers.back() = numbers.back() * 10 + (byte - '0');
      if (numbers.back() > largest) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl;
// Meta and the others have no PC counterpart.
std::optional<std::uint8_t> modifiersOf(int parameter) {
  if (parameter == 0) return modifier::none;  // not given
  const int bits = parameter - 1;
  if (bits < 0 || (bits & ~7) != 0) return std::nullopt;
  std::uint8_t modifiers = modifier::none;
  if (bits & 1) modifiers |= modifier::shift;
  if (bits & 2) modifiers |= modifier::alt;
  if (bits & 4) modifiers |= modifier::ctrl;
  return modifiers;
}

// Keys reported with their character: CSI u, and xterm's modifyOtherKeys
// (CSI 27 ; modifiers ; code ~). The named keys' forms are rows of
// xterm_key_forms.
std::optional<Key> reportedCharacterKey(const Frame& frame) {
  const std::optional<std::vector<int>> numbers = numbersOf(frame.body);
  if (!numbers) return std::nullopt;
  const std::vector<int>& n = *numbers;
  const std::optional<std::uint8_t> modifiers = modifiersOf(n.size() > 1 ? n[1] : 0);
  if (!modifiers) return std::nullopt;
  if (frame.code == 'u' && n.size() <= 2) return modifiedCharacterKey(static_cast<char32_t>(n[0]), *modifiers);
  if (frame.code == '~' && n[0] == 27 && n.size() == 3) {
    return modifiedCharacterKey(static_cast<char32_t>(n[2]), *modifiers);
  }
  return std::nullopt;
}

std::optional<Key> frameKey(const Frame& frame) {
  switch (frame.kind) {
    case FrameKind::Character: return plainCharacterKey(frame.code);
    case FrameKind::Escape: return characterKey(27);
    case FrameKind::ControlSequence: return reportedCharacterKey(frame);
    case FrameKind::Introducer: return altCharacterKey(frame.code);
    case FrameKind::SingleShift:
    case FrameKind::LinuxKey:
    case FrameKind::ControlString: return std::nullopt;
  }
  return std::nullopt;
}

// The strings a family's pattern makes of a row, each with its key: one,
// or one a modifier parameter where the pattern has %m (none where the PC
// has no such combination).
void appendFormsOf(const KeyRow& row, std::string_view pattern, std::vector<KeyString>& strings) {
  const bool modified = pattern.find("%m") != std::string_view::npos;
  for (int parameter = 1; parameter <= (modified ? 8 : 1); ++parameter) {
    std::string bytes;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
      if (pattern[at] == '%' && at + 1 < pattern.size()) {
        if (pattern[at + 1] == 'k') bytes += row.part;
        if (pattern[at + 1] == 'm') bytes += std::to_string(parameter);
        ++at;
      } else {
        bytes += pattern[at];
      }
    }
    const std::optional<std::uint8_t> modifiers = modifiersOf(modified ? parameter : 0);
    if (std::optional<Key> key = withModifiers(row.key, *modifiers)) strings.push_back({std::move(bytes), *key});
  }
}

std::vector<KeyString> keyStringsOfForms(std::span<const KeyRow> rows, std::span<const KeyPattern> patterns) {
  std::vector<KeyString> strings;
  for (const KeyPattern& pattern : patterns) {
    for (const KeyRow& row : rows) {
      if (row.family == pattern.family) appendFormsOf(row, pattern.bytes, strings);
    }
  }
  return strings;
}

std::string escapedBytes(const Frame& frame) { return (frame.escaped ? "\x1b" : "") + canonicalBytes(frame); }

// The frame a key string makes, when it makes exactly one.
std::optional<Frame> onlyFrameOf(std::string_view bytes) {
  KeyFramer framer;
  std::vector<Frame> frames;
  framer.take(bytes, frames);
  if (framer.holdsPartial() || frames.size() != 1) return std::nullopt;
  return frames.front();
}

std::vector<KeyString> keyStringsOfEntry(const std::string& termName) {
  std::vector<KeyString> keys;
  // An empty name would make terminfo take TERM instead.
  if (!termName.empty()) loadTerminfo(termName.c_str(), &keys);
  return keys;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyString> terminfoKeys, std::span<const KeyRow> formRows)
    : unframedKeys_(std::move(terminfoKeys)), formRows_(formRows) {}

// At the first bytes read, not at the start: the first frame is drawn
// before any key is needed. The terminal's own strings first, then the
// xterm forms: where both have a frame, the entry's key wins.
void KeyDecoder::frameKeyStrings() {
  std::vector<KeyString> forms = keyStringsOfForms(formRows_, xtermKeyPatterns);
  unframedKeys_.insert(unframedKeys_.end(), std::make_move_iterator(forms.begin()),
                       std::make_move_iterator(forms.end()));
  for (const KeyString& keyString : unframedKeys_) {
    // A string that is not one whole frame (rxvt's "\E[2$") can never be
    // looked up; the first string for a frame wins, as terminfo lists them.
    if (std::optional<Frame> frame = onlyFrameOf(keyString.bytes)) {
      keyStrings_.emplace(escapedBytes(*frame), keyString.key);
    }
  }
  unframedKeys_.clear();
  unframedKeys_.shrink_to_fit();
  keysFramed_ = true;
}

KeyDecoder::KeyDecoder(const std::string& termName) : KeyDecoder(keyStringsOfEntry(termName)) {}

std::vector<Key> KeyDecoder::decode(std::string_view bytes) {
  std::vector<Frame> frames;
  framer_.take(bytes, frames);
  return keysOf(frames);
}

int KeyDecoder::partialWaitMilliseconds() const { return escWaitMilliseconds; }

std::vector<Key> KeyDecoder::finish() {
  std::vector<Frame> frames;
  framer_.finish(frames);
  return keysOf(frames);
}

std::vector<Key> KeyDecoder::keysOf(const std::vector<Frame>& frames) {
  std::vector<Key> keys;
  if (!frames.empty() && !keysFramed_) frameKeyStrings();
  for (const Frame& frame : frames) {
    if (frame.kind == FrameKind::ControlString) takeReply(frame);
    if (std::optional<Key> key = keyOf(frame)) keys.push_back(*key);
  }
  return keys;
}

// The key strings first, then what the frame says in itself; an Esc before
// it is Alt.
std::optional<Key> KeyDecoder::keyOf(const Frame& frame) const {
  if (const auto found = keyStrings_.find(escapedBytes(frame)); found != keyStrings_.end()) {
    return found->second;
  }
  std::optional<Key> key;
  if (const auto found = keyStrings_.find(canonicalBytes(frame)); found != keyStrings_.end()) {
    key = found->second;
  } else {
    key = frameKey(frame);
  }
  if (!key || !frame.escaped) return key;
  return withModifiers(*key, modifier::alt);
}

// DECRPSS: 1 $ r (0 on some terminals) and the setting as it would be
// sent, "2 q" for a steady block; without the setting the style is not
// known.
void KeyDecoder::takeReply(const Frame& frame) {
  const std::string_view body = frame.body;
  if (frame.code != 'P' || body.size() < 3 || body.substr(1, 2) != "$r" || (body[0] != '0' && body[0] != '1')) {
    return;
  }
  const std::string_view setting = body.substr(3);
  if (setting.size() < 2 || setting.substr(setting.size() - 2) != " q") {
    if (setting.empty()) cursorStyleReplied_ = true;
    return;
  }
  const std::string_view number = setting.substr(0, setting.size() - 2);
  if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string_view::npos) return;
  cursorStyleReplied_ = true;
  cursorStyle_ = 0;
  for (const char digit : number) cursorStyle_ = *cursorStyle_ * 10 + (digit - '0');
}

}  // namespace quimbrel
