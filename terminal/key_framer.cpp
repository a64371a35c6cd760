#include "terminal/key_framer.h"

#include <algorithm>

namespace quimbrel {
namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07;
constexpr unsigned char stringTerminator = 0x9C;

// No key is longer; terminal replies that are get dropped all the same,
// without their bytes being kept.
constexpr std::size_t longestSequenceBody = 32;
constexpr std::size_t longestStringBody = 64;

bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The 7-bit introducer an 8-bit control stands for, or 0.
char sevenBitIntroducer(unsigned char byte) {
  switch (byte) {
    case 0x9B: return '[';
    case 0x8F: return 'O';
    case 0x90: return 'P';
    case 0x9D: return ']';
    case 0x9F: return '_';
    case 0x9E: return '^';
    case 0x98: return 'X';
    default: return 0;
  }
}

// Esc X would be SOS, but it is also Alt-Shift-X, a key the PC keyboard
// has and that must not wait: SOS is known in its 8-bit form only. Alt
// with '^' or '_' gives no key, so APC and PM may take those.
bool isIntroducer(unsigned char byte) {
  switch (byte) {
    // clang-format off
    case '[': case 'O': case 'P': case ']': case '_': case '^': return true;
    // clang-format on
    default: return false;
  }
}

// Bytes a control string may carry besides UTF-8: format effectors and
// the printable set.
bool isStringText(unsigned char byte) { return (byte >= 0x08 && byte <= 0x0D) || (byte >= 0x20 && byte <= 0x7E); }

int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The least code point each length may carry: shorter forms are overlong.
constexpr char32_t leastOfLength[] = {0, 0x80, 0x800, 0x10000};

void appendUtf8(std::string& out, char32_t code) {
  const auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (code < 0x80) {
    out += unit(code);
  } else if (code < 0x800) {
    out += {unit(0xC0 | (code >> 6)), unit(0x80 | (code & 0x3F))};
  } else if (code < 0x10000) {
    out += {unit(0xE0 | (code >> 12)), unit(0x80 | ((code >> 6) & 0x3F)), unit(0x80 | (code & 0x3F))};
  } else {
    out += {unit(0xF0 | (code >> 18)), unit(0x80 | ((code >> 12) & 0x3F)), unit(0x80 | ((code >> 6) & 0x3F)),
            unit(0x80 | (code & 0x3F))};
  }
}

}  // namespace

std::string canonicalBytes(const Frame& frame) {
  std::string bytes;
  switch (frame.kind) {
    case FrameKind::Character: appendUtf8(bytes, frame.code); break;
    case FrameKind::Escape: bytes = "\x1b"; break;
    // clang-format off
    case FrameKind::ControlSequence: bytes = "\x1b[" + frame.body; appendUtf8(bytes, frame.code); break;
    case FrameKind::SingleShift: bytes = "\x1bO" + frame.body; appendUtf8(bytes, frame.code); break;
    case FrameKind::LinuxKey: bytes = "\x1b[["; appendUtf8(bytes, frame.code); break;
    // clang-format on
    case FrameKind::ControlString:
      bytes = "\x1b";
      appendUtf8(bytes, frame.code);
      bytes += frame.body + "\x1b\\";
      break;
    case FrameKind::Introducer:
      bytes = "\x1b";
      appendUtf8(bytes, frame.code);
      break;
  }
  return bytes;
}

void KeyFramer::take(std::string_view bytes, std::vector<Frame>& frames) {
  for (unsigned char byte : bytes) takeByte(byte, frames);
}

void KeyFramer::finish(std::vector<Frame>& frames) {
  const bool bareIntroducer = body_.empty() && !introducedBy8Bit_;
  switch (state_) {
    case State::Ground:
      if (escapes_ > 0 && utf8Remaining_ == 0) frames.push_back(Frame{FrameKind::Escape, escapes_ == 2, 0x1B, {}});
      break;
    case State::ControlSequence:
    case State::SingleShift:
    case State::ControlString:
      if (bareIntroducer) frames.push_back(Frame{FrameKind::Introducer, escaped_, introducer_, {}});
      break;
    default: break;
  }
  reset();
}

void KeyFramer::reset() {
  backToGround();
  escapes_ = 0;
}

void KeyFramer::takeByte(unsigned char byte, std::vector<Frame>& frames) {
  switch (state_) {
    case State::Ground: takeInGround(byte, frames); break;
    case State::ControlSequence: takeInSequence(byte, frames); break;
    case State::IgnoredSequence: takeInIgnoredSequence(byte, frames); break;
    case State::SingleShift: takeInSingleShift(byte, frames); break;
    case State::LinuxKey: takeInLinuxKey(byte, frames); break;
    case State::ControlString: takeInString(byte, frames); break;
    case State::StringEscape: takeInStringEscape(byte, frames); break;
  }
}

void KeyFramer::takeInGround(unsigned char byte, std::vector<Frame>& frames) {
  if (utf8Remaining_ > 0) {
    if (isContinuation(byte)) {
      takeUtf8(byte, frames);
      return;
    }
    // A character cut off is dropped, with the Esc before it.
    utf8Remaining_ = 0;
    escapes_ = 0;
  }
  if (byte == escape) {
    takeEscape(frames);
    return;
  }
  if (escapes_ > 0 && isIntroducer(byte)) {
    startFrame(static_cast<char>(byte), escapes_ == 2, false);
    escapes_ = 0;
    return;
  }
  // Esc Esc before anything else: the first pair is the Esc key, taken
  // with Alt as a PC keyboard has no Alt-Esc.
  if (escapes_ == 2) {
    frames.push_back(Frame{FrameKind::Escape, true, 0x1B, {}});
    escapes_ = 1;
  }
  if (const char introducer = sevenBitIntroducer(byte)) {
    startFrame(introducer, escapes_ == 1, true);
    escapes_ = 0;
  } else if (byte < 0x80) {
    emitCharacter(byte, frames);
  } else if (const int continuations = continuationsAfter(byte); continuations > 0) {
    utf8Remaining_ = continuations;
    utf8Least_ = leastOfLength[continuations];
    utf8Code_ = byte & (0x3F >> continuations);
  } else {
    // A stray continuation, another 8-bit control or a byte UTF-8 never
    // uses: dropped, with the Esc before it.
    escapes_ = 0;
  }
}

void KeyFramer::takeEscape(std::vector<Frame>& frames) {
  if (escapes_ == 2) {
    frames.push_back(Frame{FrameKind::Escape, true, 0x1B, {}});
    escapes_ = 1;
  } else {
    ++escapes_;
  }
}

void KeyFramer::takeUtf8(unsigned char byte, std::vector<Frame>& frames) {
  utf8Code_ = (utf8Code_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) return;
  const bool surrogate = utf8Code_ >= 0xD800 && utf8Code_ <= 0xDFFF;
  if (utf8Code_ >= utf8Least_ && utf8Code_ <= 0x10FFFF && !surrogate) {
    emitCharacter(utf8Code_, frames);
  } else {
    escapes_ = 0;
  }
}

void KeyFramer::emitCharacter(char32_t code, std::vector<Frame>& frames) {
  frames.push_back(Frame{FrameKind::Character, escapes_ == 1, code, {}});
  escapes_ = 0;
}

void KeyFramer::startFrame(char introducer, bool escaped, bool eightBit) {
  drop();
  introducer_ = static_cast<unsigned char>(introducer);
  escaped_ = escaped;
  introducedBy8Bit_ = eightBit;
  utf8Remaining_ = 0;
  switch (introducer) {
    case '[': state_ = State::ControlSequence; break;
    case 'O': state_ = State::SingleShift; break;
    default: state_ = State::ControlString; break;
  }
}

void KeyFramer::takeInSequence(unsigned char byte, std::vector<Frame>& frames) {
  if (isParameter(byte) || isIntermediate(byte)) {
    // Parameters after an intermediate break the grammar; the sequence
    // still runs to its final byte, and goes with it.
    const bool afterIntermediate = !body_.empty() && isIntermediate(static_cast<unsigned char>(body_.back()));
    if ((isParameter(byte) && afterIntermediate) || body_.size() >= longestSequenceBody) {
      state_ = State::IgnoredSequence;
    } else {
      body_ += static_cast<char>(byte);
    }
  } else if (byte == '[' && body_.empty() && !introducedBy8Bit_) {
    state_ = State::LinuxKey;
  } else if (isFinal(byte)) {
    complete(FrameKind::ControlSequence, byte, frames);
  } else {
    dropAndRetake(byte, frames);
  }
}

void KeyFramer::takeInIgnoredSequence(unsigned char byte, std::vector<Frame>& frames) {
  if (isParameter(byte) || isIntermediate(byte)) return;
  if (isFinal(byte)) {
    backToGround();
  } else {
    dropAndRetake(byte, frames);
  }
}

void KeyFramer::takeInSingleShift(unsigned char byte, std::vector<Frame>& frames) {
  if (isParameter(byte) && body_.size() < longestSequenceBody) {
    body_ += static_cast<char>(byte);
  } else if (isFinal(byte)) {
    complete(FrameKind::SingleShift, byte, frames);
  } else {
    dropAndRetake(byte, frames);
  }
}

void KeyFramer::takeInLinuxKey(unsigned char byte, std::vector<Frame>& frames) {
  if (isFinal(byte)) {
    complete(FrameKind::LinuxKey, byte, frames);
  } else {
    dropAndRetake(byte, frames);
  }
}

void KeyFramer::takeInString(unsigned char byte, std::vector<Frame>& frames) {
  // Inside a UTF-8 character of the text, 0x9C is a continuation, not ST.
  if (utf8Remaining_ > 0 && isContinuation(byte)) {
    --utf8Remaining_;
    append(byte);
    return;
  }
  utf8Remaining_ = 0;
  if (byte == escape) {
    state_ = State::StringEscape;
  } else if (byte == stringTerminator || (byte == bell && introducer_ == ']')) {
    complete(FrameKind::ControlString, introducer_, frames);
  } else if (isStringText(byte) || byte >= 0xA0) {
    utf8Remaining_ = std::max(0, continuationsAfter(byte));
    append(byte);
  } else {
    // Another control: the string was cut off.
    dropAndRetake(byte, frames);
  }
}

void KeyFramer::takeInStringEscape(unsigned char byte, std::vector<Frame>& frames) {
  if (byte == '\\') {
    complete(FrameKind::ControlString, introducer_, frames);
    return;
  }
  // The Esc ended the string unfinished and starts what follows.
  backToGround();
  escapes_ = 1;
  takeInGround(byte, frames);
}

void KeyFramer::append(unsigned char byte) {
  if (body_.size() < longestStringBody) {
    body_ += static_cast<char>(byte);
  } else {
    overflowed_ = true;
  }
}

void KeyFramer::complete(FrameKind kind, char32_t code, std::vector<Frame>& frames) {
  if (!overflowed_) frames.push_back(Frame{kind, escaped_, code, body_});
  backToGround();
}

void KeyFramer::drop() {
  body_.clear();
  overflowed_ = false;
  escaped_ = false;
}

// The frame under way is over, taken or dropped.
void KeyFramer::backToGround() {
  state_ = State::Ground;
  drop();
  utf8Remaining_ = 0;
}

void KeyFramer::dropAndRetake(unsigned char byte, std::vector<Frame>& frames) {
  backToGround();
  takeInGround(byte, frames);
}

}  // namespace quimbrel
