/*
 * A recursive-descent reader for a small part of XML, which collects the elements and throws
 * std::runtime_error with the byte offset at the first breach it finds. The encoding is checked
 * over the whole text first; then the parsing methods move one shared position forwards, each
 * starting at its own construct and leaving the position just past it. An element is stored as
 * soon as its name is read, so parents come before their children.
 */
#include "tests/support/xml_checker.h"

#include <cstdint>
#include <stdexcept>

namespace quimbrel::testing {
namespace {

class XmlReader {
 public:
  // Keeps only a view: the document's bytes must outlive the reader.
  explicit XmlReader(std::string_view document) : doc_(document) {}

  std::vector<XmlElement> document() {
    checkCharacters();
    if (doc_.substr(0, 5) == "<?xml") skipPast("?>");
    skipBlanks();
    element();
    skipBlanks();
    if (pos_ != doc_.size()) fail("content after the root element");
    // Moves the result out, so a reader serves for one document.
    return std::move(elements_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("not well-formed at offset " + std::to_string(pos_) + ": " + what);
  }

  // UTF-8 that decodes to characters XML allows.
  void checkCharacters() {
    for (pos_ = 0; pos_ < doc_.size();) {
      const auto lead = static_cast<std::uint8_t>(doc_[pos_]);
      // Leads 0x80 to 0xC1 get length 0: continuation bytes, and two leads that could only encode
      // ASCII in two bytes.
      const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
      if (length == 0 || pos_ + length > doc_.size()) fail("bad UTF-8");
      // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2 to 4. C3 A9 gives
      // 3, then 3 * 64 + 0x29 = 0xE9.
      char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (int i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(doc_[pos_ + i]);
        if ((next & 0xC0) != 0x80) fail("bad UTF-8");
        c = (c << 6) | (next & 0x3F);
      }
      // Leaves out most control characters, the surrogates D800 to DFFF, and FFFE and FFFF.
      const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
      if (!allowed) fail("a character XML does not allow");
      pos_ += length;
    }
    pos_ = 0;
  }

  // Near the end substr returns a shorter piece, which cannot equal s, so callers need no length
  // check.
  bool at(std::string_view s) const { return doc_.substr(pos_, s.size()) == s; }
  void expect(std::string_view s) {
    if (!at(s)) fail("expected " + std::string(s));
    pos_ += s.size();
  }
  void skipPast(std::string_view s) {
    const auto end = doc_.find(s, pos_);
    if (end == std::string_view::npos) fail("unterminated " + std::string(s));
    pos_ = end + s.size();
  }
  void skipBlanks() {
    while (pos_ < doc_.size() && std::string_view(" \t\r\n").find(doc_[pos_]) != std::string_view::npos) ++pos_;
  }

  static bool nameCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
  }
  std::string name() {
    const std::size_t start = pos_;
    while (pos_ < doc_.size() && nameCharacter(doc_[pos_], pos_ == start)) ++pos_;
    if (pos_ == start) fail("expected a name");
    return std::string(doc_.substr(start, pos_ - start));
  }

  // Knows the five predefined entities only; a numeric reference such as &#38; fails as unknown.
  std::string reference() {
    expect("&");
    const auto end = doc_.find(';', pos_);
    if (end == std::string_view::npos) fail("unterminated reference");
    const std::string_view ref = doc_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (ref == "amp") return "&";
    if (ref == "lt") return "<";
    if (ref == "gt") return ">";
    if (ref == "quot") return "\"";
    if (ref == "apos") return "'";
    fail("unknown reference " + std::string(ref));
  }

  std::string attributeValue() {
    // At the end of the document the zero byte stands in for a quote and fails the next check.
    const char quote = pos_ < doc_.size() ? doc_[pos_] : '\0';
    if (quote != '"' && quote != '\'') fail("expected a quoted value");
    ++pos_;
    std::string value;
    while (pos_ < doc_.size() && doc_[pos_] != quote) {
      if (doc_[pos_] == '<') fail("< in an attribute value");
      value += doc_[pos_] == '&' ? reference() : std::string(1, doc_[pos_++]);
    }
    // Fails when the loop ran out of document before the closing quote.
    expect(std::string_view(&quote, 1));
    return value;
  }

  void element() {
    expect("<");
    // An index and not a reference, because child elements grow the vector and may move its
    // contents.
    const std::size_t index = elements_.size();
    elements_.push_back({.name = name(), .attributes = {}, .text = {}});
    for (;;) {
      skipBlanks();
      if (at("/>")) {
        pos_ += 2;
        return;
      }
      if (at(">")) break;
      const std::string attribute = name();
      skipBlanks();
      expect("=");
      skipBlanks();
      // emplace does not insert a name that is already there, and .second then is false.
      if (!elements_[index].attributes.emplace(attribute, attributeValue()).second) fail("repeated attribute");
    }
    ++pos_;
    content(index);
    expect("</");
    if (name() != elements_[index].name) fail("end tag does not match " + elements_[index].name);
    skipBlanks();
    expect(">");
  }

  // Stops before "</", which element() checks against the start tag. Text goes to the innermost
  // open element: in "<a>x<b>y</b>z</a>", a gets "xz" and b gets "y".
  void content(std::size_t index) {
    while (pos_ < doc_.size() && !at("</")) {
      // Must come before the test for "<", which would take a comment or CDATA section for a child
      // element.
      if (at("<!") || at("<?")) fail("markup the pictures do not use");
      if (at("<")) {
        element();
      } else if (at("&")) {
        elements_[index].text += reference();
      } else {
        if (at("]]>")) fail("]]> in character data");
        elements_[index].text += doc_[pos_++];
      }
    }
  }

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::vector<XmlElement> elements_;
};

}  // namespace

std::vector<XmlElement> parseXml(std::string_view document) { return XmlReader(document).document(); }

}  // namespace quimbrel::testing
