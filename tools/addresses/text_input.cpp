#include "tools/addresses/text_input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <iconv.h>

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t sampleSize = 4096;

iconv_t converterFrom(const std::string& encoding) { return iconv_open("UTF-8", encoding.c_str()); }

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

std::string byteName(unsigned char byte) {
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", byte);
  return name;
}

// What a text that is no UTF-8 most likely is: every other byte zero is
// UTF-16; accented letters from 0x80 to 0xA5 are a DOS code page; else the
// Windows code page that desktop programs save in.
std::string lookalikeEncoding(std::string_view sample) {
  std::size_t zerosAtEven = 0;
  std::size_t zerosAtOdd = 0;
  std::size_t dosLetters = 0;
  std::size_t windowsLetters = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sample[i]);
    if (byte == 0) ++(i % 2 == 0 ? zerosAtEven : zerosAtOdd);
    if (byte >= 0x80 && byte <= 0xA5) ++dosLetters;
    if (byte >= 0xC0) ++windowsLetters;
  }
  const auto mostly = [&](std::size_t these, std::size_t those) {
    return these * 4 > sample.size() && those * 16 < sample.size();
  };
  if (mostly(zerosAtOdd, zerosAtEven)) return "UTF-16LE";
  if (mostly(zerosAtEven, zerosAtOdd)) return "UTF-16BE";
  return dosLetters > windowsLetters ? "cp850" : "windows-1252";
}

struct Lead {
  int continuationBytes;
  char32_t bits;
  char32_t least;  // the smallest code point of that length
};

bool leadOf(unsigned char byte, Lead& lead) {
  // clang-format off
  if ((byte & 0xE0) == 0xC0) lead = {1, byte & 0x1Fu, 0x80};
  else if ((byte & 0xF0) == 0xE0) lead = {2, byte & 0x0Fu, 0x800};
  else if ((byte & 0xF8) == 0xF0) lead = {3, byte & 0x07u, 0x10000};
  else return false;
  // clang-format on
  return true;
}

}  // namespace

std::string_view StringSource::next() {
  const std::string_view piece = text_.substr(at_, piece_);
  at_ += piece.size();
  return piece;
}

bool isKnownEncoding(const std::string& name) {
  const iconv_t converter = converterFrom(name);
  if (converter == noConverter) return false;
  iconv_close(converter);
  return true;
}

TextStream::TextStream(ByteSource& source, const std::string& encoding) : source_(source), encoding_(encoding) {
  if (encoding.empty()) return;
  const iconv_t converter = converterFrom(encoding);
  if (converter == noConverter) throw InputError("iconv reads no encoding named " + encoding);
  converter_ = converter;
}

TextStream::~TextStream() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

bool TextStream::refill() {
  if (!fault_.empty()) throw InputError(fault_);
  converted_.clear();
  at_ = 0;
  // The first piece is at least as long as a byte order mark.
  while (!ended_ && badInputByte_ < 0 && (converted_.empty() || (!started_ && converted_.size() < 4))) {
    const std::string_view bytes = source_.next();
    ended_ = bytes.empty();
    if (converter_ != nullptr) {
      convert(bytes, ended_);
    } else {
      converted_ += bytes;
    }
  }
  if (!started_) {
    started_ = true;
    const bool utf16 = converted_.starts_with("\xFF\xFE") || converted_.starts_with("\xFE\xFF");
    if (converter_ == nullptr && utf16) throw InputError("the file is UTF-16 text: give --encoding UTF-16");
    if (converted_.starts_with(byteOrderMark)) converted_.erase(0, byteOrderMark.size());
  }
  // A fault waits until the readers reach it, so that what comes before it
  // reads the same in pieces of any size.
  const std::size_t good = check(converted_);
  if (badInputByte_ >= 0 && fault_.empty()) {
    fault_ = "line " + std::to_string(lineEnds_ + 1) + ": byte " + byteName(static_cast<unsigned char>(badInputByte_)) +
             " is no " + encoding_ + " character";
  }
  text_ = std::string_view(converted_).substr(0, good);
  if (!text_.empty()) return true;
  if (!fault_.empty()) throw InputError(fault_);
  if (continuationBytes_ > 0) throw InputError("the file ends inside a UTF-8 character");
  return false;
}

void TextStream::convert(std::string_view bytes, bool last) {
  pending_ += bytes;
  auto* converter = static_cast<iconv_t>(converter_);
  char* in = pending_.data();
  std::size_t inLeft = pending_.size();
  for (;;) {
    const std::size_t done = converted_.size();
    converted_.resize(done + inLeft * 4 + 16);
    char* out = converted_.data() + done;
    std::size_t outLeft = converted_.size() - done;
    const int error = iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ? errno : 0;
    converted_.resize(converted_.size() - outLeft);
    if (error == E2BIG) continue;
    if (error == EILSEQ) badInputByte_ = static_cast<unsigned char>(*in);
    // A character cut at the end of the piece waits for the next one.
    if (error == EINVAL && last) fault_ = "the file ends inside a " + encoding_ + " character";
    break;
  }
  pending_.erase(0, pending_.size() - inLeft);
}

// True when one of the eight bytes is not printable ASCII: a control
// character (below 32) or a byte of a longer UTF-8 sequence.
bool holdsOtherThanPrintableAscii(std::uint64_t bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highBits = 0x8080808080808080;
  return ((bytes & highBits) | ((bytes - ones * 0x20) & ~bytes & highBits)) != 0;
}

std::size_t TextStream::check(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Printable ASCII, most of a file, eight bytes at a time.
    std::uint64_t eight = 0;
    const std::size_t before = i;
    while (continuationBytes_ == 0 && i + sizeof eight <= text.size() &&
           (std::memcpy(&eight, text.data() + i, sizeof eight), !holdsOtherThanPrintableAscii(eight))) {
      i += sizeof eight;
    }
    if (i != before) afterCr_ = false;
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    bool bad = false;
    if (continuationBytes_ > 0) {
      bad = (byte & 0xC0) != 0x80;
      character_ = (character_ << 6) | (byte & 0x3Fu);
      if (!bad && --continuationBytes_ == 0) {
        bad = character_ < least_ || character_ > 0x10FFFF || (character_ >= 0xD800 && character_ <= 0xDFFF);
      }
    } else if (byte >= 0x80) {
      Lead lead{};
      bad = !leadOf(byte, lead);
      continuationBytes_ = lead.continuationBytes;
      character_ = lead.bits;
      least_ = lead.least;
    } else if (byte == 0) {
      const std::string looks = lookalike(text, i);
      fault_ = "line " + std::to_string(lineEnds_ + 1) + " holds a zero byte, which no text does" +
               (looks.starts_with("UTF-16") ? ": it looks like " + looks + ", give --encoding " + looks : "");
      return i;
    } else {
      lineEnds_ += (byte == '\r' || (byte == '\n' && !afterCr_)) ? 1 : 0;
    }
    afterCr_ = byte == '\r';
    if (bad) {
      fault_ = "line " + std::to_string(lineEnds_ + 1) + " is not UTF-8 (byte " + byteName(byte) +
               "): give the file's encoding, as --encoding " + lookalike(text, i);
      return i;
    }
  }
  recent_ += text;
  if (recent_.size() > sampleSize) recent_.erase(0, (recent_.size() - sampleSize) & ~std::size_t{1});
  return text.size();
}

// The encoding of the text around a fault at `at` of the piece: the last
// few kilobytes before it and as many after it, read on from the source.
std::string TextStream::lookalike(std::string_view text, std::size_t at) {
  std::string sample = recent_ + std::string(text);
  const std::size_t fault = recent_.size() + at;
  while (sample.size() < fault + sampleSize && !ended_) {
    const std::string_view more = source_.next();
    ended_ = more.empty();
    sample += more;
  }
  const std::size_t from = fault > sampleSize ? (fault - sampleSize) & ~std::size_t{1} : 0;
  return lookalikeEncoding(std::string_view(sample).substr(from, fault + sampleSize - from));
}

}  // namespace quimbrel::addresses
