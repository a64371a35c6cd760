#include "terminal/key_decoder.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <termkey.h>

#include "console/cp437.h"
#include "terminal/terminal.h"

namespace quimbrel {
namespace {

constexpr std::uint8_t ctrlTwo = '2';

std::uint8_t modifiersOf(int termkeyModifiers) {
  std::uint8_t modifiers = modifier::none;
  if (termkeyModifiers & TERMKEY_KEYMOD_SHIFT) modifiers |= modifier::shift;
  if (termkeyModifiers & TERMKEY_KEYMOD_CTRL) modifiers |= modifier::ctrl;
  if (termkeyModifiers & TERMKEY_KEYMOD_ALT) modifiers |= modifier::alt;
  return modifiers;
}

// libtermkey names a control byte after its letter (0x01 is Ctrl+'a', 0x1C
// Ctrl+'\'); the PC key gives the control code itself.
std::optional<Key> ctrlCharacterKey(long codepoint) {
  if (codepoint >= 'a' && codepoint <= 'z') return characterKey(static_cast<std::uint8_t>(codepoint - 0x60));
  if (codepoint >= 'A' && codepoint <= '_') return characterKey(static_cast<std::uint8_t>(codepoint - 0x40));
  if (codepoint == '@' || codepoint == ' ' || codepoint == ctrlTwo) {
    return Key{KeyId::Character, modifier::ctrl, ctrlTwo};
  }
  return std::nullopt;
}

std::optional<Key> altCharacterKey(long codepoint) {
  if (codepoint > ' ' && codepoint < 0x7F) {
    const bool upperCase = codepoint >= 'A' && codepoint <= 'Z';
    return altKey(static_cast<std::uint8_t>(upperCase ? codepoint + ('a' - 'A') : codepoint));
  }
  return std::nullopt;
}

std::optional<Key> unicodeKey(long codepoint, std::uint8_t modifiers) {
  switch (modifiers) {
    case modifier::none:
      if (codepoint >= ' ' && codepoint < 0x7F) return characterKey(static_cast<std::uint8_t>(codepoint));
      if (auto code = cp437Of(static_cast<char32_t>(codepoint))) return characterKey(*code);
      return std::nullopt;
    case modifier::ctrl: return ctrlCharacterKey(codepoint);
    case modifier::alt: return altCharacterKey(codepoint);
    default: return std::nullopt;
  }
}

std::optional<KeyId> namedKeyId(TermKeySym symbol) {
  switch (symbol) {
    case TERMKEY_SYM_UP: return KeyId::Up;
    case TERMKEY_SYM_DOWN: return KeyId::Down;
    case TERMKEY_SYM_LEFT: return KeyId::Left;
    case TERMKEY_SYM_RIGHT: return KeyId::Right;
    // Terminals in the VT220 manner send Find and Select for Home and End.
    case TERMKEY_SYM_HOME: case TERMKEY_SYM_FIND: return KeyId::Home;
    case TERMKEY_SYM_END: case TERMKEY_SYM_SELECT: return KeyId::End;
    case TERMKEY_SYM_PAGEUP: return KeyId::PageUp;
    case TERMKEY_SYM_PAGEDOWN: return KeyId::PageDown;
    case TERMKEY_SYM_INSERT: return KeyId::Insert;
    case TERMKEY_SYM_DELETE: return KeyId::Delete;
    default: return std::nullopt;
  }
}

std::optional<Key> symbolKey(TermKeySym symbol, std::uint8_t modifiers) {
  // The PC keyboard gives its cursor and editing keys the same code with
  // Shift held as without it.
  if (auto id = namedKeyId(symbol)) return namedKey(*id, static_cast<std::uint8_t>(modifiers & ~modifier::shift));
  switch (symbol) {
    // The terminal's erase key, whichever byte it sends, is Backspace.
    case TERMKEY_SYM_BACKSPACE: case TERMKEY_SYM_DEL:
      if (modifiers == modifier::none) return characterKey(8);
      if (modifiers == modifier::ctrl) return characterKey(127);
      return std::nullopt;
    case TERMKEY_SYM_TAB:
      if (modifiers == modifier::none) return characterKey(9);
      if (modifiers == modifier::shift) return namedKey(KeyId::Tab, modifier::shift);
      return std::nullopt;
    case TERMKEY_SYM_ENTER:
      if (modifiers == modifier::none) return characterKey(13);
      return std::nullopt;
    // Esc pressed twice within the wait arrives as Alt-Esc, which a PC
    // keyboard does not give: it is taken as Esc.
    case TERMKEY_SYM_ESCAPE:
      if (modifiers == modifier::none || modifiers == modifier::alt) return characterKey(27);
      return std::nullopt;
    case TERMKEY_SYM_SPACE:
      if (modifiers == modifier::none) return characterKey(' ');
      if (modifiers == modifier::ctrl) return Key{KeyId::Character, modifier::ctrl, ctrlTwo};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Terminfo numbers the modified function keys on: F13 to F24 are Shift-F1
// to Shift-F12, then Ctrl, Ctrl-Shift, Alt and Alt-Shift, twelve each.
std::optional<Key> functionKey(int number, std::uint8_t modifiers) {
  constexpr std::array<std::uint8_t, 6> groupModifiers = {
      modifier::none, modifier::shift, modifier::ctrl,
      modifier::ctrl | modifier::shift, modifier::alt, modifier::alt | modifier::shift};
  if (number < 1 || number > 12 * static_cast<int>(groupModifiers.size())) return std::nullopt;
  const int group = (number - 1) / 12;
  const auto id = static_cast<KeyId>(static_cast<int>(KeyId::F1) + (number - 1) % 12);
  return namedKey(id, static_cast<std::uint8_t>(modifiers | groupModifiers[group]));
}

// Mouse and position reports, unknown sequences and key types without a
// PC counterpart give no key.
std::optional<Key> keyOf(const TermKeyKey& key) {
  constexpr int pcModifiers = TERMKEY_KEYMOD_SHIFT | TERMKEY_KEYMOD_ALT | TERMKEY_KEYMOD_CTRL;
  if (key.modifiers & ~pcModifiers) return std::nullopt;  // Meta, Super and the like
  const std::uint8_t modifiers = modifiersOf(key.modifiers);
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE: return unicodeKey(key.code.codepoint, modifiers);
    case TERMKEY_TYPE_KEYSYM: return symbolKey(key.code.sym, modifiers);
    case TERMKEY_TYPE_FUNCTION: return functionKey(key.code.number, modifiers);
    default: return std::nullopt;
  }
}

bool endsControlSequence(unsigned char byte) { return byte >= 0x40 && byte <= 0x7F; }

// Terminfo names some control bytes as keys (kbs, Linux's kspd=^Z); they
// must stay the control codes they are, so only sequences led by Esc count.
// A CSI key that stops short of a final byte (rxvt's "\E[23$") would end in
// the middle of what the screen below takes as one sequence. Mouse reports
// are never asked for; their raw bytes must not be taken as a report.
const char* safeTerminfoKeys(const char* name, const char* value, void*) {
  const std::string_view capability = name;
  if (!capability.starts_with("key_") || value == nullptr) return value;
  const std::string_view sequence = value;
  const bool escapeLed = sequence.starts_with('\x1b');
  const bool cutShort = sequence.starts_with("\x1b[") && !endsControlSequence(sequence.back());
  return capability == "key_mouse" || !escapeLed || cutShort ? nullptr : value;
}

TermKey* openDecoder(const std::string& termName) {
  // No descriptor: the bytes are read by the caller and pushed, so libtermkey
  // neither touches the terminal's modes nor writes to it.
  constexpr int flags = TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP |
                        TERMKEY_FLAG_NOSTART;
  TermKey* handle = termkey_new_abstract(termName.c_str(), flags);
  if (handle == nullptr) throw TerminalSetupError("quimbrel: cannot set up key decoding");
  termkey_hook_terminfo_getstr(handle, safeTerminfoKeys, nullptr);
  if (!termkey_start(handle)) {
    termkey_destroy(handle);
    throw TerminalSetupError("quimbrel: cannot set up key decoding");
  }
  return handle;
}

// Appends the keys that are complete; an unfinished one stays buffered.
void takeCompleteKeys(TermKey* handle, std::vector<Key>& keys) {
  TermKeyKey key;
  while (termkey_getkey(handle, &key) == TERMKEY_RES_KEY) {
    if (auto decoded = keyOf(key)) keys.push_back(*decoded);
  }
}

bool takeForcedKey(TermKey* handle, std::vector<Key>& keys) {
  TermKeyKey key;
  if (termkey_getkey_force(handle, &key) != TERMKEY_RES_KEY) return false;
  if (auto decoded = keyOf(key)) keys.push_back(*decoded);
  return true;
}

// libtermkey's buffer takes a few hundred bytes at a time. What stays in it
// unfinished is short (a UTF-8 character, a terminfo key cut off; the screen
// below holds control sequences itself), so every round makes room.
void pushAndTake(TermKey* handle, std::string_view bytes, std::vector<Key>& keys) {
  do {
    const std::size_t pushed = termkey_push_bytes(handle, bytes.data(), bytes.size());
    if (pushed != static_cast<std::size_t>(-1)) bytes.remove_prefix(pushed);
    takeCompleteKeys(handle, keys);
  } while (!bytes.empty());
}

void forceAll(TermKey* handle, std::vector<Key>& keys) {
  while (termkey_get_buffer_remaining(handle) < termkey_get_buffer_size(handle) && takeForcedKey(handle, keys)) {
  }
}

// The screen. libtermkey 0.22 reads past its tables, or reads numbers that
// were never given, for some CSI sequences no terminal sends as a key: a
// leading '<' to '?' or an intermediate byte before a cursor or F1-F4
// final byte, more than 16 numbers, "CSI ~" or "CSI u" without numbers.
// Such sequences are dropped before it sees them, framed the way it frames
// them: from Esc [ or an 8-bit CSI to the first byte from 0x40 to 0x7F.
// Control strings (DCS, OSC: never keys) are dropped whole, so that their
// ends are found as it finds them. The Esc bytes just before either (Alt)
// go with it, so that dropping it never joins an Esc to what follows.

constexpr char escape = '\x1b';
constexpr unsigned char eightBitCsi = 0x9B;
constexpr unsigned char eightBitDcs = 0x90;
constexpr unsigned char eightBitOsc = 0x9D;
constexpr unsigned char eightBitStringEnd = 0x9C;
constexpr std::size_t longestHeldSequence = 64;
constexpr std::size_t mostNumbers = 16;
constexpr std::size_t mostDigits = 9;

enum class Held { Nothing, Escapes, ControlSequence, ControlString };

Held heldKind(std::string_view held) {
  const std::size_t introducer = held.find_first_not_of(escape);
  if (introducer == std::string_view::npos) return held.empty() ? Held::Nothing : Held::Escapes;
  const unsigned char byte = held[introducer];
  return byte == '[' || byte == eightBitCsi ? Held::ControlSequence : Held::ControlString;
}

// Where the body starts: after the Alt prefix and the introducer.
std::size_t bodyStart(std::string_view held) {
  const std::size_t introducer = held.find_first_not_of(escape);
  return introducer == std::string_view::npos ? held.size() : introducer + 1;
}

bool startsSequence(unsigned char byte, bool afterEscape) {
  if (afterEscape) return byte == '[' || byte == 'P' || byte == ']';
  return byte == eightBitCsi || byte == eightBitDcs || byte == eightBitOsc;
}

int continuationBytesAfter(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF8) return 3;
  if (lead >= 0xF8 && lead < 0xFC) return 4;
  if (lead >= 0xFC && lead < 0xFE) return 5;
  return 0;
}

void trackUtf8(unsigned char byte, int& bytesToCome) {
  const bool continuation = byte >= 0x80 && byte < 0xC0;
  bytesToCome = continuation && bytesToCome > 0 ? bytesToCome - 1 : continuationBytesAfter(byte);
}

struct ControlSequence {
  bool marked = false;  // a leading '<' to '?', or an intermediate byte
  std::vector<std::string> numbers{1};
  std::size_t givenNumbers() const { return numbers.size() - 1 + (numbers.back().empty() ? 0 : 1); }
};

ControlSequence parseAsLibtermkeyDoes(std::string_view body) {
  ControlSequence sequence;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    sequence.marked = true;
    body.remove_prefix(1);
  }
  for (unsigned char byte : body) {
    if (byte >= 0x20 && byte <= 0x2F) {
      sequence.marked = true;
      break;
    }
    if (byte == ';') sequence.numbers.emplace_back();
    if (byte >= '0' && byte <= '9') sequence.numbers.back() += static_cast<char>(byte);
  }
  return sequence;
}

bool parsesSafely(std::string_view held) {
  const unsigned char final = held.back();
  const std::size_t start = bodyStart(held);
  const ControlSequence sequence = parseAsLibtermkeyDoes(held.substr(start, held.size() - start - 1));
  if (sequence.numbers.size() > mostNumbers) return false;
  for (const std::string& number : sequence.numbers) {
    if (number.size() > mostDigits) return false;
  }
  // Mouse reports: the X10 form would take the next three bytes raw.
  if (final == 'M' || final == 'm') return false;
  if (sequence.marked && std::string_view("ABCDEFHPQRSZ").find(static_cast<char>(final)) != std::string_view::npos) {
    return false;
  }
  const bool firstGiven = !sequence.numbers[0].empty();
  if (final == 'u') return sequence.marked || firstGiven;
  if (final == '~') {
    if (sequence.givenNumbers() == 0) return false;
    // CSI 27;modifiers;code~ reads its third number unchecked.
    const bool modifiedCode = firstGiven && std::stoi(sequence.numbers[0]) == 27;
    return !modifiedCode || (sequence.numbers.size() >= 3 && !sequence.numbers[2].empty());
  }
  return true;
}

// The Linux console sends F1 to F5 as Esc [ [ and a letter. libtermkey
// frames a control sequence at that second '[', but its terminfo table
// knows the whole key, so the letter must reach it in the same push, however
// the reads are cut.
bool isLinuxFunctionKeyPrefix(std::string_view held) {
  const std::size_t start = bodyStart(held);
  return held.size() == start + 1 && held.back() == '[';
}

bool isPlainFinalByte(unsigned char byte) { return byte >= 0x40 && byte < 0x7F; }

bool endsControlString(std::string_view held, unsigned char byte) {
  return byte == eightBitStringEnd || (byte == '\\' && held.back() == escape && held.size() > bodyStart(held));
}

// Screens the bytes and hands what passes to libtermkey.
struct SequenceScreen {
  TermKey* handle;
  std::vector<Key>& keys;
  std::string& held;  // Esc bytes, then perhaps a sequence or string not yet ended
  int& utf8BytesToCome;
  std::string passed;

  void take(unsigned char byte) {
    switch (heldKind(held)) {
      case Held::ControlSequence: continueSequence(byte); break;
      case Held::ControlString: continueString(byte); break;
      case Held::Escapes:
        if (byte == escape || startsSequence(byte, true) || startsSequence(byte, false)) {
          held += static_cast<char>(byte);
        } else {
          passed += std::exchange(held, {});
          pass(byte);
        }
        break;
      case Held::Nothing:
        if (byte == escape || (startsSequence(byte, false) && utf8BytesToCome == 0)) {
          beginHolding(byte);
        } else {
          pass(byte);
        }
        break;
    }
    if (held.size() > longestHeldSequence) giveUpHeld();
  }

  void handOver() { pushAndTake(handle, std::exchange(passed, {}), keys); }

  // libtermkey would end anything unfinished it holds at this byte; as the
  // held bytes may be dropped, it must not join on to what follows them.
  void beginHolding(unsigned char byte) {
    handOver();
    forceAll(handle, keys);
    held += static_cast<char>(byte);
    utf8BytesToCome = 0;
  }

  void pass(unsigned char byte) {
    passed += static_cast<char>(byte);
    trackUtf8(byte, utf8BytesToCome);
  }

  void continueSequence(unsigned char byte) {
    if (isLinuxFunctionKeyPrefix(held)) {
      passed += std::exchange(held, {});
      if (isPlainFinalByte(byte)) {
        pass(byte);
      } else {
        take(byte);
      }
      return;
    }
    held += static_cast<char>(byte);
    if (!endsControlSequence(byte) || isLinuxFunctionKeyPrefix(held)) return;
    if (parsesSafely(held)) passed += held;
    held.clear();
  }

  void continueString(unsigned char byte) {
    if (endsControlString(held, byte)) {
      held.clear();
    } else {
      held += static_cast<char>(byte);
    }
  }

  // No key is this long: the Esc bytes and the introducer are dropped and
  // the rest is taken as typed bytes.
  void giveUpHeld() {
    const std::string rest = held.substr(bodyStart(held));
    held.clear();
    for (unsigned char restByte : rest) take(restByte);
  }
};

}  // namespace

void KeyDecoder::Release::operator()(TermKey* handle) const { termkey_destroy(handle); }

KeyDecoder::KeyDecoder(const std::string& termName) : handle_(openDecoder(termName)) {}

KeyDecoder::~KeyDecoder() = default;

std::vector<Key> KeyDecoder::decode(std::string_view bytes) {
  std::vector<Key> keys;
  SequenceScreen screen{handle_.get(), keys, heldSequence_, utf8BytesToCome_, {}};
  for (unsigned char byte : bytes) screen.take(byte);
  screen.handOver();
  return keys;
}

bool KeyDecoder::holdsPartial() const {
  TermKey* handle = handle_.get();
  return !heldSequence_.empty() || termkey_get_buffer_remaining(handle) < termkey_get_buffer_size(handle);
}

int KeyDecoder::partialWaitMilliseconds() const { return termkey_get_waittime(handle_.get()); }

// What is held goes as it stands: the Esc bytes and the introducer alone,
// forced, give Esc or an Alt key, and the rest is screened again as typed.
std::vector<Key> KeyDecoder::finish() {
  std::vector<Key> keys;
  while (!heldSequence_.empty()) {
    const std::string held = std::exchange(heldSequence_, {});
    utf8BytesToCome_ = 0;
    if (isLinuxFunctionKeyPrefix(held)) {
      // Complete in libtermkey's framing: it goes as it stands.
      pushAndTake(handle_.get(), held, keys);
      break;
    }
    pushAndTake(handle_.get(), std::string_view(held).substr(0, bodyStart(held)), keys);
    forceAll(handle_.get(), keys);
    const std::vector<Key> rest = decode(std::string_view(held).substr(bodyStart(held)));
    keys.insert(keys.end(), rest.begin(), rest.end());
  }
  forceAll(handle_.get(), keys);
  utf8BytesToCome_ = 0;
  return keys;
}

void KeyDecoder::discard() { finish(); }

}  // namespace quimbrel
