#include "terminal/key_decoder.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quimbrel {

void PrintTo(const Key& key, std::ostream* out) {
  *out << "Key{id " << static_cast<int>(key.id) << ", modifiers " << static_cast<int>(key.modifiers) << ", code "
       << static_cast<int>(key.code) << "}";
}

namespace {

using Keys = std::vector<Key>;

constexpr Key ctrlTwo{KeyId::Character, modifier::ctrl, '2'};
constexpr std::uint8_t shift = modifier::shift;
constexpr std::uint8_t ctrl = modifier::ctrl;
constexpr std::uint8_t alt = modifier::alt;

std::string visible(const std::string& bytes) {
  std::string shown;
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) {
      shown += "\\E";
    } else if (byte < 0x20 || byte >= 0x7F) {
      static const char hex[] = "0123456789abcdef";
      shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

bool hasTerminfoEntry(const std::string& term) {
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (std::filesystem::exists(std::filesystem::path(root) / term.substr(0, 1) / term)) return true;
  }
  return false;
}

// The tmux entry is not on every system; the others come with the base
// terminfo set, and "no-such-terminal" is meant to be missing.
bool checkable(const std::string& term) { return term != "tmux-256color" || hasTerminfoEntry(term); }

struct KeyCase {
  std::string term;
  std::string bytes;
  Key expected;
};

// Each sequence must be known as soon as its last byte is in, without the
// wait that tells a lone Esc from the start of a sequence.
void expectDecodedAtOnce(const std::vector<KeyCase>& cases) {
  for (const KeyCase& keyCase : cases) {
    if (!checkable(keyCase.term)) continue;
    SCOPED_TRACE("TERM=" + keyCase.term + " bytes " + visible(keyCase.bytes));
    KeyDecoder decoder(keyCase.term);
    EXPECT_EQ(decoder.decode(keyCase.bytes), Keys{keyCase.expected});
    EXPECT_FALSE(decoder.holdsPartial());
  }
}

// What each terminfo entry names for the keys of the PC keyboard, plus
// the cursor keys in the terminal's normal (not application) mode.
const std::vector<std::pair<std::string, Key>> xtermPlainKeys = {
    {"\x1bOA", namedKey(KeyId::Up)},         {"\x1b[A", namedKey(KeyId::Up)},
    {"\x1bOB", namedKey(KeyId::Down)},       {"\x1b[B", namedKey(KeyId::Down)},
    {"\x1bOC", namedKey(KeyId::Right)},      {"\x1b[C", namedKey(KeyId::Right)},
    {"\x1bOD", namedKey(KeyId::Left)},       {"\x1b[D", namedKey(KeyId::Left)},
    {"\x1b[2~", namedKey(KeyId::Insert)},    {"\x1b[3~", namedKey(KeyId::Delete)},
    {"\x1b[5~", namedKey(KeyId::PageUp)},    {"\x1b[6~", namedKey(KeyId::PageDown)},
    {"\x1bOP", namedKey(KeyId::F1)},         {"\x1bOQ", namedKey(KeyId::F2)},
    {"\x1bOR", namedKey(KeyId::F3)},         {"\x1bOS", namedKey(KeyId::F4)},
    {"\x1b[15~", namedKey(KeyId::F5)},       {"\x1b[17~", namedKey(KeyId::F6)},
    {"\x1b[18~", namedKey(KeyId::F7)},       {"\x1b[19~", namedKey(KeyId::F8)},
    {"\x1b[20~", namedKey(KeyId::F9)},       {"\x1b[21~", namedKey(KeyId::F10)},
    {"\x1b[23~", namedKey(KeyId::F11)},      {"\x1b[24~", namedKey(KeyId::F12)},
    {"\x1b[Z", namedKey(KeyId::Tab, shift)}, {"\x7f", characterKey(8)},
};

std::vector<KeyCase> terminfoCases() {
  std::vector<KeyCase> cases;
  for (const char* term : {"xterm", "screen", "tmux-256color"}) {
    for (const auto& [bytes, key] : xtermPlainKeys) cases.push_back({term, bytes, key});
  }
  for (const char* bytes : {"\x1bOH", "\x1b[H"}) cases.push_back({"xterm", bytes, namedKey(KeyId::Home)});
  for (const char* bytes : {"\x1bOF", "\x1b[F"}) cases.push_back({"xterm", bytes, namedKey(KeyId::End)});
  for (const char* term : {"screen", "tmux-256color", "linux"}) {
    cases.push_back({term, "\x1b[1~", namedKey(KeyId::Home)});
    cases.push_back({term, "\x1b[4~", namedKey(KeyId::End)});
  }
  const std::vector<std::pair<std::string, Key>> linuxKeys = {
      // clang-format off
      {"\x1b[A", namedKey(KeyId::Up)}, {"\x1b[B", namedKey(KeyId::Down)},
      {"\x1b[C", namedKey(KeyId::Right)}, {"\x1b[D", namedKey(KeyId::Left)},
      {"\x1b[2~", namedKey(KeyId::Insert)}, {"\x1b[3~", namedKey(KeyId::Delete)},
      {"\x1b[5~", namedKey(KeyId::PageUp)}, {"\x1b[6~", namedKey(KeyId::PageDown)},
      {"\x1b[[A", namedKey(KeyId::F1)}, {"\x1b[[B", namedKey(KeyId::F2)},
      {"\x1b[[C", namedKey(KeyId::F3)}, {"\x1b[[D", namedKey(KeyId::F4)},
      {"\x1b[[E", namedKey(KeyId::F5)}, {"\x1b[17~", namedKey(KeyId::F6)},
      {"\x1b[21~", namedKey(KeyId::F10)}, {"\x1b[24~", namedKey(KeyId::F12)},
      // The console's F13 to F20 are its shifted F1 to F8.
      {"\x1b[25~", namedKey(KeyId::F1, shift)}, {"\x1b[26~", namedKey(KeyId::F2, shift)},
      {"\x1b[28~", namedKey(KeyId::F3, shift)}, {"\x1b[29~", namedKey(KeyId::F4, shift)},
      {"\x1b[31~", namedKey(KeyId::F5, shift)}, {"\x1b[34~", namedKey(KeyId::F8, shift)},
      {"\x1b\t", namedKey(KeyId::Tab, shift)}, {"\x7f", characterKey(8)},
      // clang-format on
  };
  for (const auto& [bytes, key] : linuxKeys) cases.push_back({"linux", bytes, key});
  return cases;
}

TEST(KeyDecoding, TerminfoKeysOfEachTerminal) { expectDecodedAtOnce(terminfoCases()); }

// xterm and the multiplexers report modifiers as a second parameter:
// 2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl-Shift. Some of these are also terminfo's
// F13 to F60, so both routes are covered.
std::vector<KeyCase> modifiedCases() {
  const std::vector<std::pair<std::string, KeyId>> letterFinal = {
      {"A", KeyId::Up},  {"B", KeyId::Down}, {"C", KeyId::Right}, {"D", KeyId::Left}, {"H", KeyId::Home},
      {"F", KeyId::End}, {"P", KeyId::F1},   {"Q", KeyId::F2},    {"R", KeyId::F3},   {"S", KeyId::F4}};
  const std::vector<std::pair<std::string, KeyId>> tildeNumber = {
      {"2", KeyId::Insert}, {"3", KeyId::Delete}, {"5", KeyId::PageUp}, {"6", KeyId::PageDown},
      {"15", KeyId::F5},    {"17", KeyId::F6},    {"18", KeyId::F7},    {"19", KeyId::F8},
      {"20", KeyId::F9},    {"21", KeyId::F10},   {"23", KeyId::F11},   {"24", KeyId::F12}};
  const std::vector<std::pair<std::string, std::uint8_t>> parameters = {
      {"2", shift}, {"3", alt}, {"5", ctrl}, {"6", ctrl | shift}};
  // A PC keyboard gives its cursor and editing keys the same code with
  // Shift held; its function keys have shifted codes of their own.
  const auto pcKey = [](KeyId id, std::uint8_t modifiers) {
    const bool editingKey = id >= KeyId::Up && id <= KeyId::Delete;
    return namedKey(id, editingKey ? static_cast<std::uint8_t>(modifiers & ~shift) : modifiers);
  };
  std::vector<KeyCase> cases;
  for (const char* term : {"xterm", "screen", "tmux-256color"}) {
    for (const auto& [parameter, modifiers] : parameters) {
      for (const auto& [final, id] : letterFinal) {
        cases.push_back({term, "\x1b[1;" + parameter + final, pcKey(id, modifiers)});
      }
      for (const auto& [number, id] : tildeNumber) {
        cases.push_back({term, "\x1b[" + number + ";" + parameter + "~", pcKey(id, modifiers)});
      }
    }
  }
  return cases;
}

TEST(KeyDecoding, ModifiedKeysInTheXtermManner) { expectDecodedAtOnce(modifiedCases()); }

// A key the forms lack is one row: rxvt's Shift-F3 (CSI 25 ~), on a
// terminal without an entry, then comes in every form of its family.
TEST(KeyDecoding, AKeyOfTheXtermFormsIsOneRow) {
  std::vector<KeyRow> rows(xtermKeyRows.begin(), xtermKeyRows.end());
  EXPECT_TRUE(KeyDecoder({}, rows).decode("\x1b[25~").empty());
  rows.push_back({KeyFamily::Tilde, "25", namedKey(KeyId::F3, shift)});
  KeyDecoder decoder({}, rows);
  EXPECT_EQ(decoder.decode("\x1b[25~"), Keys{namedKey(KeyId::F3, shift)});
  EXPECT_EQ(decoder.decode("\x1b[25;5~"), Keys{namedKey(KeyId::F3, shift | ctrl)});
  EXPECT_EQ(decoder.decode("\x1b\x1b[25~"), Keys{namedKey(KeyId::F3, shift | alt)});
}

TEST(KeyDecoding, OtherSequencesFromRealTerminals) {
  expectDecodedAtOnce({
      // Alt sent as an Esc prefix on a cursor key.
      {"xterm", "\x1b\x1b[A", namedKey(KeyId::Up, alt)},
      // The keypad in application mode: Enter and the digits.
      {"xterm", "\x1bOM", characterKey(13)},
      {"xterm", "\x1bOp", characterKey('0')},
      // Terminals without a terminfo entry still send VT220 Find and Select.
      {"dumb", "\x1b[1~", namedKey(KeyId::Home)},
      {"dumb", "\x1b[4~", namedKey(KeyId::End)},
      {"no-such-terminal", "\x1b[1;5D", namedKey(KeyId::Left, ctrl)},
      // Keys reported with their Unicode code point (CSI u).
      {"xterm", "\x1b[97;5u", characterKey(1)},
      {"xterm", "\x1b[127;5u", characterKey(127)},
  });
}

// With ISIG, IXON and IEXTEN off every control key arrives as its byte and
// is the control code itself; both erase bytes are Backspace.
TEST(KeyDecoding, ControlBytesAreTheirCodes) {
  for (const char* term : {"xterm", "screen", "linux", "vt100", ""}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    KeyDecoder decoder(term);
    for (int byte = 1; byte < 0x20; ++byte) {
      if (byte == 0x1B) continue;
      EXPECT_EQ(decoder.decode(std::string(1, static_cast<char>(byte))),
                Keys{characterKey(static_cast<std::uint8_t>(byte))})
          << "byte " << byte;
    }
    EXPECT_EQ(decoder.decode("\x7f"), Keys{characterKey(8)});
    EXPECT_EQ(decoder.decode(std::string(1, '\0')), Keys{ctrlTwo});
    EXPECT_EQ(decoder.decode(" ~"), (Keys{characterKey(' '), characterKey('~')}));
  }
}

TEST(KeyDecoding, LoneEscIsEscOnlyAfterTheWait) {
  KeyDecoder decoder("xterm");
  EXPECT_TRUE(decoder.decode("\x1b").empty());
  EXPECT_TRUE(decoder.holdsPartial());
  EXPECT_GT(decoder.partialWaitMilliseconds(), 0);
  EXPECT_EQ(decoder.finish(), Keys{characterKey(27)});
  EXPECT_FALSE(decoder.holdsPartial());
  // Once the Esc has been taken, the next byte is a key of its own.
  EXPECT_EQ(decoder.decode("x"), Keys{characterKey('x')});
  // Esc pressed twice before the wait is over counts as one Esc.
  EXPECT_TRUE(decoder.decode("\x1b\x1b").empty());
  EXPECT_EQ(decoder.finish(), Keys{characterKey(27)});
}

TEST(KeyDecoding, EscPrefixIsAltWithLowerCasedKey) {
  const std::vector<std::pair<std::string, Key>> cases = {
      // clang-format off
      {"\x1bx", altKey('x')}, {"\x1bX", altKey('x')}, {"\x1b" "1", altKey('1')},
      {"\x1b" "0", altKey('0')}, {"\x1b-", altKey('-')}, {"\x1b=", altKey('=')},
      // clang-format on
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(visible(bytes));
    KeyDecoder decoder("xterm");
    EXPECT_EQ(decoder.decode(bytes), Keys{expected});
  }
  // The Esc and its key may come in separate reads.
  KeyDecoder decoder("xterm");
  EXPECT_TRUE(decoder.decode("\x1b").empty());
  EXPECT_EQ(decoder.decode("q"), Keys{altKey('q')});
  // Alt-Shift-P and Alt-Shift-O start longer sequences; alone they are Alt keys.
  for (const char* bytes : {"\x1bP", "\x1bO"}) {
    SCOPED_TRACE(visible(bytes));
    EXPECT_TRUE(decoder.decode(bytes).empty());
    EXPECT_TRUE(decoder.holdsPartial());
    EXPECT_EQ(decoder.finish(), Keys{altKey(static_cast<std::uint8_t>(bytes[1] + ('a' - 'A')))});
  }
}

TEST(KeyDecoding, SequenceSplitAcrossReads) {
  KeyDecoder decoder("xterm");
  EXPECT_TRUE(decoder.decode("\x1b[1;").empty());
  EXPECT_EQ(decoder.decode("5Da"), (Keys{namedKey(KeyId::Left, ctrl), characterKey('a')}));
}

TEST(KeyDecoding, Utf8CharactersBecomeCodePage437) {
  const std::vector<std::pair<std::string, Keys>> cases = {
      {"\xc3\xa9", {characterKey(130)}},      // é
      {"\xe2\x96\x91", {characterKey(176)}},  // light shade
      {"\xc2\xa3", {characterKey(156)}},      // pound sign
      // No such glyph: a key that is refused, like the euro sign, an emoji.
      {"\xe2\x82\xac", {namedKey(KeyId::NoGlyph)}},
      {"\xf0\x9f\x98\x80", {namedKey(KeyId::NoGlyph)}},
      {"\xe2\x82\xac"
       "a",
       {namedKey(KeyId::NoGlyph), characterKey('a')}},
      // Continuation bytes that are 8-bit control introducers elsewhere.
      {"\xe2\x95\x9b~", {characterKey(190), characterKey('~')}},
      {"\xe2\x95\x9dM", {characterKey(188), characterKey('M')}},
      {"\xe2\x95\x90u", {characterKey(205), characterKey('u')}},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(visible(bytes));
    KeyDecoder decoder("xterm");
    EXPECT_EQ(decoder.decode(bytes), expected);
    EXPECT_TRUE(decoder.finish().empty());
  }
  KeyDecoder decoder("xterm");
  EXPECT_TRUE(decoder.decode("\xc3").empty());
  EXPECT_EQ(decoder.decode("\xa9"), Keys{characterKey(130)});
  // A character cut off for good is dropped, not turned into some key.
  EXPECT_TRUE(decoder.decode("\xe2\x96").empty());
  EXPECT_TRUE(decoder.finish().empty());
}

TEST(KeyDecoding, UnknownSequencesGiveNoKey) {
  const std::vector<std::string> cases = {
      "\x1b[99z",                 // unknown CSI
      "\x1b[<0;10;5M",            // SGR mouse report
      "\x1b[E",                   // keypad centre
      "\x1b\x01",                 // Ctrl-Alt-A
      "\x1b\x1b[Z",               // Alt-Shift-Tab
      "\x1b[5;9~",                // PgUp with a modifier no PC has
      "\x1bP1$r0m\x1b\\",         // a DCS reply
      "\x1b]11;rgb:0/0/0\x1b\\",  // an OSC reply
      "\x9d"
      "52;c;YQ==\x9c",  // an 8-bit OSC
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(visible(bytes));
    KeyDecoder decoder("xterm");
    EXPECT_TRUE(decoder.decode(bytes).empty());
    EXPECT_TRUE(decoder.finish().empty());
  }
}

// Byte sequences no terminal sends as keys, in shapes easy to misread
// (intermediates before a cursor final, private markers, missing or too
// many numbers, introducers left behind). They must pass without harm, and
// the decoder must go on working.
TEST(KeyDecoding, SequencesHarmfulToTheParserAreDropped) {
  const std::vector<std::vector<std::string>> readsOfEachCase = {
      {"\x9b$B"},
      {"\x1b[$B"},
      {"\x1b[ A"},
      {"\x1b[?A"},
      {"\x1b[>R"},
      {"\x1b[~"},
      {"\x1b[27~"},
      {"\x1b[27;5;~"},
      {"\x1b[u"},
      {"\x1b[;5u"},
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18A"},
      {"\x1b\x1b[$B"},
      {"\x1b\x9bu[ A"},                  // an Alt prefix left behind
      {"\xc4\x1b\x9b$", "H\x9b\x9b?H"},  // a UTF-8 lead left behind
      {"\x9d", "\x9b\x9c\x9b>P"},        // an 8-bit OSC ended early
      {"\x90\x9b\x9c\x1b", "[>P"},       // an 8-bit DCS ended early
  };
  for (const auto& reads : readsOfEachCase) {
    std::string shown;
    for (const std::string& read : reads) shown += visible(read) + " ";
    SCOPED_TRACE(shown);
    KeyDecoder decoder("xterm");
    for (const std::string& read : reads) decoder.decode(read);
    decoder.finish();
    EXPECT_EQ(decoder.decode("\x1b[A"), Keys{namedKey(KeyId::Up)});
  }
}

Keys decodedInReads(KeyDecoder& decoder, const std::string& bytes, std::size_t readSize) {
  Keys keys;
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    const Keys some = decoder.decode(bytes.substr(at, readSize));
    keys.insert(keys.end(), some.begin(), some.end());
  }
  return keys;
}

// Terminal replies and strings around typed keys: none of their bytes is
// typed, however the reads are cut, and the keys around them come through.
TEST(KeyDecoding, RepliesAndStringsAroundKeysAreDropped) {
  const std::string thousandDigits(1000, '7');
  const std::vector<std::pair<std::string, Keys>> cases = {
      // clang-format off
      {"a\x9b$Bb", {characterKey('a'), characterKey('b')}},              // 8-bit CSI with an intermediate
      {"\x1b[?2004;2$ya", {characterKey('a')}},                         // a mode report
      {"\x1b]11;rgb:0000/0000/0000\x07" "ab", {characterKey('a'), characterKey('b')}},  // OSC ended by BEL
      {"\x1b]11;rgb:0000/0000/0000\x1b\\a", {characterKey('a')}},    // the same ended by ST
      {"\x9d" "52;c;YQ==\x07" "a", {characterKey('a')}},                 // 8-bit OSC ended by BEL
      {"\x1b[" + thousandDigits + "Ax", {characterKey('x')}},           // a CSI past every length
      // clang-format on
      {"\x1b[" + thousandDigits + ";" + thousandDigits + "~x", {characterKey('x')}},
      {"\x1bP" + std::string(3000, 'q') + "\x1b\\x", {characterKey('x')}},  // a DCS past every length
      {"\x1b_Gi=1;OK\x1b\\x", {characterKey('x')}},                         // an APC reply
      {"\x1b[200~pasted\x1b[201~",
       {characterKey('p'), characterKey('a'), characterKey('s'), characterKey('t'), characterKey('e'),
        characterKey('d')}},
      {"\x1b[I\x1b[Ox", {characterKey('x')}},                     // focus reports
      {"\x1b[<0;12;5M\x1b[<0;12;5mx", {characterKey('x')}},       // mouse reports
      {"\x1b[?1u\x1b[?62;22c\x1b[12;40Rx", {characterKey('x')}},  // keyboard flags, attributes, position
      // A string cut off by the Esc of a key: the key counts.
      {"\x1b]11;rgb:00\x1b[A", {namedKey(KeyId::Up)}},
      {"\x1bP1$r\x1b[B", {namedKey(KeyId::Down)}},
      // UTF-8 inside a string: 0x9C in a character is no ST.
      {"\x1b]2;\xc5\x9c\x1b\\x", {characterKey('x')}},
  };
  for (const auto& [bytes, expected] : cases) {
    for (const std::size_t readSize : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
      SCOPED_TRACE(visible(bytes.substr(0, 60)) + " in reads of " + std::to_string(readSize));
      KeyDecoder decoder("xterm-256color");
      EXPECT_EQ(decodedInReads(decoder, bytes, readSize), expected);
      EXPECT_TRUE(decoder.finish().empty());
    }
  }
}

// A string or sequence still open when the pause after it is over was not
// a key: it is dropped, not typed, and the next key is itself again.
TEST(KeyDecoding, UnterminatedSequenceIsDroppedAfterThePause) {
  for (const std::string bytes : {"\x1bP1$r2 q", "\x1b]11;rgb:0000/00",
                                  "\x9b"
                                  "12;",
                                  "\x1b[?2004;2$", "\x1bO5", "\x1b[[", "\x90"}) {
    SCOPED_TRACE(visible(bytes));
    KeyDecoder decoder("xterm-256color");
    EXPECT_TRUE(decoder.decode(bytes).empty());
    EXPECT_TRUE(decoder.holdsPartial());
    EXPECT_TRUE(decoder.finish().empty());
    EXPECT_EQ(decoder.decode("x"), Keys{characterKey('x')});
  }
}

// The answer to the question for the cursor style, between typed keys and
// cut anywhere: recorded, never a key.
TEST(KeyDecoding, CursorStyleReplyIsRecorded) {
  struct ReplyCase {
    std::string reply;
    bool replied;
    std::optional<int> style;
  };
  const std::vector<ReplyCase> cases = {
      {"\x1bP1$r4 q\x1b\\", true, 4},
      {"\x1bP1$r0 q\x1b\\", true, 0},
      {"\x90"
       "1$r6 q\x9c",
       true, 6},
      {"\x1bP0$r2 q\x1b\\", true, 2},             // the validity flag the other way round
      {"\x1bP0$r\x1b\\", true, std::nullopt},     // the question not understood
      {"\x1bP1$r0m\x1b\\", false, std::nullopt},  // the answer to another question
      {"\x1bP1$r4 q", false, std::nullopt},       // not ended
      {"\x1b]1$r4 q\x1b\\", false, std::nullopt},
  };
  for (const ReplyCase& replyCase : cases) {
    const std::string bytes = "a" + replyCase.reply + "b";
    for (const std::size_t readSize : {std::size_t{1}, bytes.size()}) {
      SCOPED_TRACE(visible(bytes) + " in reads of " + std::to_string(readSize));
      KeyDecoder decoder("xterm-256color");
      Keys keys = decodedInReads(decoder, bytes, readSize);
      const Keys rest = decoder.finish();
      keys.insert(keys.end(), rest.begin(), rest.end());
      // An unended reply swallows what follows it up to the pause.
      EXPECT_EQ(keys, replyCase.reply.ends_with("q") ? Keys{characterKey('a')}
                                                     : (Keys{characterKey('a'), characterKey('b')}));
      EXPECT_EQ(decoder.cursorStyleReplied(), replyCase.replied);
      EXPECT_EQ(decoder.reportedCursorStyle(), replyCase.style);
    }
  }
}

// More bytes than the decoder buffers at once, in one read.
TEST(KeyDecoding, LongTypeAheadIsDecodedWhole) {
  std::string bytes;
  Keys expected;
  for (int i = 0; i < 1000; ++i) {
    bytes += static_cast<char>('a' + i % 26);
    expected.push_back(characterKey(static_cast<std::uint8_t>('a' + i % 26)));
    if (i % 100 == 99) {
      bytes += "\x1b[1;5C";
      expected.push_back(namedKey(KeyId::Right, ctrl));
    }
  }
  KeyDecoder decoder("xterm");
  EXPECT_EQ(decoder.decode(bytes), expected);
}

TEST(KeyDecoding, EndlessSequenceDoesNotStopDecoding) {
  KeyDecoder decoder("xterm");
  decoder.decode("\x1bP" + std::string(2000, '#'));
  decoder.finish();
  EXPECT_EQ(decoder.decode("\x1b[A"), Keys{namedKey(KeyId::Up)});
}

bool plausible(const Key& key) {
  if (key.id != KeyId::Character) return key.code == 0;
  switch (key.modifiers) {
    case modifier::none: return true;
    case modifier::ctrl: return key.code == '2';
    case modifier::alt: return key.code > ' ' && key.code < 0x7F && !(key.code >= 'A' && key.code <= 'Z');
    default: return false;
  }
}

TEST(KeyDecoding, RandomBytesNeverBreakTheDecoder) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 40);
  for (const char* term : {"xterm", "linux"}) {
    KeyDecoder decoder(term);
    for (int read = 0; read < 300; ++read) {
      std::string bytes;
      for (int n = length(random); n > 0; --n) bytes += static_cast<char>(byte(random));
      for (const Key& key : decoder.decode(bytes)) EXPECT_TRUE(plausible(key));
    }
    for (const Key& key : decoder.finish()) EXPECT_TRUE(plausible(key));
    EXPECT_EQ(decoder.decode("\x1bOA"), Keys{namedKey(KeyId::Up)});
  }
}

TEST(KeyDecoding, DiscardDropsHeldBytes) {
  KeyDecoder decoder("xterm");
  EXPECT_TRUE(decoder.decode("\x1b[1;").empty());
  decoder.discard();
  EXPECT_FALSE(decoder.holdsPartial());
  EXPECT_EQ(decoder.decode("5D"), (Keys{characterKey('5'), characterKey('D')}));
}

}  // namespace
}  // namespace quimbrel
