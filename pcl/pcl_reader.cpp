#include "pcl/pcl_reader.h"

#include <cctype>
#include <charconv>

namespace quimbrel::pcl {
namespace {

constexpr char escape = '\x1B';

bool between(char c, unsigned char low, unsigned char high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

// The characters that may follow ESC to open a parameterized sequence,
// the group character after it, and the letters that end (upper case) or
// chain (lower case) one command of it.
bool isParameterized(char c) { return between(c, 0x21, 0x2F); }
bool isGroupOrChain(char c) { return between(c, 0x60, 0x7E); }
bool isFinal(char c) { return between(c, 0x40, 0x5E); }

double magnitudeOf(std::string_view digits) {
  double value = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{}) return 0;
  return value;
}

class Reader {
 public:
  explicit Reader(std::string_view stream) : stream_(stream) {}

  std::vector<PclItem> read() {
    while (at_ < stream_.size()) readItem();
    return std::move(items_);
  }

 private:
  char peek() const { return at_ < stream_.size() ? stream_[at_] : '\0'; }
  bool atEnd() const { return at_ >= stream_.size(); }

  void add(ItemKind kind, std::size_t from) {
    items_.push_back({.kind = kind, .bytes = std::string(stream_.substr(from, at_ - from))});
  }

  void readItem() {
    const std::size_t from = at_;
    const char c = stream_[at_++];
    if (between(c, 0x20, 0xFF)) {
      while (!atEnd() && between(peek(), 0x20, 0xFF)) ++at_;
      return add(ItemKind::Text, from);
    }
    switch (c) {
      case '\r': return add(ItemKind::CarriageReturn, from);
      case '\n': return add(ItemKind::LineFeed, from);
      case '\f': return add(ItemKind::FormFeed, from);
      case '\b': return add(ItemKind::Backspace, from);
      case '\t': return add(ItemKind::Tab, from);
      case escape: return readEscape(from);
      default: return add(ItemKind::ControlByte, from);
    }
  }

  void readEscape(std::size_t from) {
    if (atEnd()) return add(ItemKind::BrokenEscape, from);
    const char c = peek();
    if (isParameterized(c)) return readParameterized(from);
    if (between(c, 0x30, 0x7E)) {
      ++at_;
      return add(c == 'E' ? ItemKind::Reset : ItemKind::OtherEscape, from);
    }
    // ESC before a control byte, a blank or a byte from 7F up opens nothing;
    // that byte is read again as what it is.
    add(ItemKind::BrokenEscape, from);
  }

  void readParameterized(std::size_t from) {
    std::string group(1, stream_[at_++]);
    if (!atEnd() && isGroupOrChain(peek())) group += stream_[at_++];
    std::size_t itemStart = from;
    while (true) {
      const CommandValue value = readValue();
      if (atEnd() || !(isGroupOrChain(peek()) || isFinal(peek()))) {
        // Cut short: what came so far is shown, and the byte that broke the
        // sequence is read again as ordinary data.
        return add(ItemKind::BrokenEscape, itemStart);
      }
      const char letter = stream_[at_++];
      add(ItemKind::Command, itemStart);
      items_.back().group = group;
      items_.back().value = value;
      items_.back().letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      if (isFinal(letter)) return;
      itemStart = at_;
    }
  }

  // Blanks around the number are passed over; a sign, digits, a point and
  // more digits make the number. Anything else ends it: an E stands for a
  // command letter, not for an exponent.
  CommandValue readValue() {
    const std::size_t from = at_;
    CommandValue value;
    while (peek() == ' ') ++at_;
    if (peek() == '+' || peek() == '-') value.negative = stream_[at_++] == '-';
    const std::size_t digitsFrom = at_;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
    if (peek() == '.') ++at_;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++at_;
    value.magnitude = magnitudeOf(stream_.substr(digitsFrom, at_ - digitsFrom));
    while (peek() == ' ') ++at_;
    value.text = std::string(stream_.substr(from, at_ - from));
    return value;
  }

  std::string_view stream_;
  std::size_t at_ = 0;
  std::vector<PclItem> items_;
};

}  // namespace

std::vector<PclItem> readPcl(std::string_view stream) { return Reader(stream).read(); }

std::string spelledCommand(const PclItem& command) {
  return "ESC " + command.group + command.value.text + command.letter;
}

}  // namespace quimbrel::pcl
