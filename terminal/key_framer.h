#pragma once
// The bytes a terminal sends, cut into frames the way a terminal's own
// parser cuts them (the grammar of control functions): characters, escape
// pairs, control sequences, single shifts and control strings. The framer
// knows no keys; what a frame means is looked up elsewhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel {

enum class FrameKind : std::uint8_t {
  Character,        // one byte below 0x80 or one UTF-8 character
  Escape,           // Esc alone (after the pause) or Esc Esc
  ControlSequence,  // CSI: parameters and intermediates, then a final byte
  SingleShift,      // SS3: optional parameters, then a final byte
  LinuxKey,         // Esc [ [ and a letter: the Linux console's F1 to F5
  ControlString,    // DCS, OSC, APC, PM or SOS: text up to its terminator
  Introducer,       // Esc [, Esc O, Esc P... alone after the pause
};

struct Frame {
  FrameKind kind = FrameKind::Character;
  // One more Esc came just before the frame: Alt, in the xterm manner.
  bool escaped = false;
  // Character: the code point. ControlSequence, SingleShift, LinuxKey: the
  // final byte. ControlString, Introducer: the 7-bit introducer ('P', ']',
  // '_', '^', 'X', '[', 'O').
  char32_t code = 0;
  // Parameter and intermediate bytes, or the text of a control string.
  std::string body;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The frame in 7-bit form, without its Esc prefix: what a terminfo key
// string of the same frame reads.
std::string canonicalBytes(const Frame& frame);

class KeyFramer {
 public:
  // Appends the frames the bytes complete. A frame left open waits for the
  // next call; frames that break the grammar or the length caps are
  // dropped whole, and the byte that broke one starts afresh.
  void take(std::string_view bytes, std::vector<Frame>& frames);
  // The pause after the last byte has passed: a lone Esc (or Esc and an
  // introducer) is complete as it stands; anything else still open is
  // dropped.
  void finish(std::vector<Frame>& frames);
  bool holdsPartial() const { return state_ != State::Ground || utf8Remaining_ > 0 || escapes_ > 0; }
  void reset();

 private:
  enum class State : std::uint8_t {
    // clang-format off
    Ground, ControlSequence, IgnoredSequence, SingleShift, LinuxKey, ControlString, StringEscape,
    // clang-format on
  };

  void takeByte(unsigned char byte, std::vector<Frame>& frames);
  void takeInGround(unsigned char byte, std::vector<Frame>& frames);
  void takeEscape(std::vector<Frame>& frames);
  void takeUtf8(unsigned char byte, std::vector<Frame>& frames);
  void takeInSequence(unsigned char byte, std::vector<Frame>& frames);
  void takeInIgnoredSequence(unsigned char byte, std::vector<Frame>& frames);
  void takeInSingleShift(unsigned char byte, std::vector<Frame>& frames);
  void takeInLinuxKey(unsigned char byte, std::vector<Frame>& frames);
  void takeInString(unsigned char byte, std::vector<Frame>& frames);
  void takeInStringEscape(unsigned char byte, std::vector<Frame>& frames);
  void startFrame(char introducer, bool escaped, bool eightBit);
  void complete(FrameKind kind, char32_t code, std::vector<Frame>& frames);
  void emitCharacter(char32_t code, std::vector<Frame>& frames);
  void drop();
  void backToGround();
  void dropAndRetake(unsigned char byte, std::vector<Frame>& frames);
  void append(unsigned char byte);

  State state_ = State::Ground;
  int escapes_ = 0;  // Esc bytes not yet framed: 0, 1 or 2
  bool escaped_ = false;
  bool introducedBy8Bit_ = false;
  char32_t introducer_ = 0;
  std::string body_;
  bool overflowed_ = false;
  // A UTF-8 character under way, in the ground state or in a string.
  int utf8Remaining_ = 0;
  char32_t utf8Code_ = 0;
  char32_t utf8Least_ = 0;
};

}  // namespace quimbrel
