#pragma once
// An address file read in pieces of a bounded size, and its bytes as
// UTF-8 text: another encoding converted by iconv, a byte order mark
// dropped, and a file that is no UTF-8 refused with the encoding it looks
// like.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quimbrel::addresses {

// The raw bytes of the file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next piece, empty at the end. Throws InputError when the file
  // cannot be read.
  virtual std::string_view next() = 0;
  // Back to the first byte, once its start has been looked at (no more
  // than a few pieces): the bytes read so far come again.
  virtual void rewind() = 0;
};

// A text in memory, handed out in pieces of `piece` bytes.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view text, std::size_t piece = 65536) : text_(text), piece_(piece) {}
  std::string_view next() override;
  void rewind() override { at_ = 0; }

 private:
  std::string_view text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// True when iconv can read text of that encoding.
bool isKnownEncoding(const std::string& name);

// The UTF-8 text of one pass over a source, a byte at a time.
class TextStream {
 public:
  // An empty encoding reads UTF-8 (and refuses UTF-16 with the hint).
  TextStream(ByteSource& source, const std::string& encoding);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // The next byte, or -1 at the end.
  int get() {
    if (at_ == text_.size() && !refill()) return -1;
    return static_cast<unsigned char>(text_[at_++]);
  }
  int peek() {
    if (at_ == text_.size() && !refill()) return -1;
    return static_cast<unsigned char>(text_[at_]);
  }
  // The bytes ahead in the piece at hand (empty at the end), for a reader
  // to take a run of them at once; skip() takes them.
  std::string_view ahead() {
    if (at_ == text_.size() && !refill()) return {};
    return text_.substr(at_);
  }
  void skip(std::size_t count) { at_ += count; }

 private:
  bool refill();
  void convert(std::string_view bytes, bool last);
  // The length of the text before its first fault, which it sets.
  std::size_t check(std::string_view text);
  std::string lookalike(std::string_view text, std::size_t at);

  ByteSource& source_;
  std::string encoding_;
  void* converter_ = nullptr;  // an iconv_t, when the file is not UTF-8
  std::string pending_;        // bytes of a character cut at the end of a piece
  int badInputByte_ = -1;      // the first byte iconv could not convert
  std::string fault_;          // why the text ends where it does
  std::string converted_;
  std::string_view text_;
  std::size_t at_ = 0;
  bool started_ = false;
  bool ended_ = false;
  // The UTF-8 check, carried from piece to piece.
  int continuationBytes_ = 0;
  char32_t character_ = 0;
  char32_t least_ = 0;
  std::size_t lineEnds_ = 0;
  bool afterCr_ = false;
  // The last few kilobytes of the text, to tell what a text that is not
  // UTF-8 looks like; from an even place, as UTF-16 has its zeros.
  std::string recent_;
};

}  // namespace quimbrel::addresses
