#include "settings/field_reader.h"

#include <new>

#include "settings/number_value.h"

namespace quimbrel {
namespace {

constexpr std::uint8_t nul = 0x00;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t endOfText = 0x1A;
constexpr std::uint8_t space = 0x20;
constexpr std::uint8_t quote = 0x22;
constexpr std::uint8_t comma = 0x2C;

// A number field also ends at a space and keeps its line feeds, which the
// number conversion ignores; a text field drops them.
enum class FieldKind { Text, Number };

// The bytes of one field, bounded by maxFieldBytes.
struct Collector {
  Step step;
  Failure tooLong;
  Text bytes;

  void add(std::uint8_t byte) {
    if (bytes.size() == maxFieldBytes) throw FatalError(code::outOfStringSpace, step, Cause{tooLong});
    bytes.push_back(static_cast<char>(byte));
  }
};

// Skips spaces up to the first byte of the field; a file that ends first
// has too few fields.
std::uint8_t firstByteOfField(FieldReader& reader, Step step) {
  std::optional<std::uint8_t> byte = reader.readByte(step);
  while (byte == space) byte = reader.readByte(step);
  if (!byte) throw reader.endedEarly(step);
  return *byte;
}

// A CR ends a line, with or without an LF after it.
void consumeLineFeedAfterCr(FieldReader& reader, Step step) {
  const std::optional<std::uint8_t> byte = reader.readByte(step);
  if (byte && *byte != lineFeed) reader.pushBack(*byte);
}

// After a closing quote or a space ending a number: the separator that
// follows, if any, belongs to this field; anything else starts the next.
void finishField(FieldReader& reader, Step step) {
  std::optional<std::uint8_t> byte = reader.readByte(step);
  while (byte == space) byte = reader.readByte(step);
  if (!byte || *byte == comma) return;
  if (*byte == carriageReturn) {
    consumeLineFeedAfterCr(reader, step);
    return;
  }
  reader.pushBack(*byte);
}

void collectQuoted(FieldReader& reader, Step step, Collector& collector) {
  for (std::optional<std::uint8_t> byte = reader.readByte(step); byte && *byte != quote;
       byte = reader.readByte(step)) {
    if (*byte != nul) collector.add(*byte);
  }
  finishField(reader, step);
}

// An LF does not end a line here, and a CR right after LFs is taken as part
// of that odd line end, so LF-only files run their lines together.
void collectUnquoted(FieldReader& reader, Step step, FieldKind kind, std::uint8_t first,
                     Collector& collector) {
  bool afterLineFeed = false;
  for (std::optional<std::uint8_t> byte = first; byte; byte = reader.readByte(step)) {
    const std::uint8_t b = *byte;
    if (b == comma) return;
    if (b == space && kind == FieldKind::Number) {
      finishField(reader, step);
      return;
    }
    if (b == carriageReturn && !afterLineFeed) {
      consumeLineFeedAfterCr(reader, step);
      return;
    }
    const bool dropped = b == nul || b == carriageReturn || (b == lineFeed && kind == FieldKind::Text);
    if (!dropped) collector.add(b);
    afterLineFeed = b == lineFeed;
  }
}

bool isLeadingBlank(char c) { return c == space || c == tab || c == lineFeed; }

// An unquoted field may still hold a quoted text after leading tabs.
Text unquotedTextValue(const Text& collected) {
  std::size_t begin = 0;
  while (begin < collected.size() && isLeadingBlank(collected[begin])) ++begin;
  if (begin < collected.size() && collected[begin] == quote) {
    const std::size_t closing = collected.find(static_cast<char>(quote), begin + 1);
    return collected.substr(begin + 1, closing == Text::npos ? Text::npos : closing - begin - 1);
  }
  std::size_t end = collected.size();
  while (end > begin && collected[end - 1] == space) --end;
  return collected.substr(begin, end - begin);
}

}  // namespace

std::optional<std::uint8_t> FieldReader::readByte(Step step) {
  if (pushedBack_) {
    const std::uint8_t byte = *pushedBack_;
    pushedBack_.reset();
    return byte;
  }
  if (ended_) return std::nullopt;
  if (position_ == filled_) {
    filled_ = source_.read(buffer_, step);
    position_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      return std::nullopt;
    }
  }
  if (examined_ == maxExaminedBytes) throw FatalError(code::outOfStringSpace, step, Cause{Failure::SettingsTooLong});
  ++examined_;
  const std::uint8_t byte = buffer_[position_++];
  if (byte == endOfText) {
    ended_ = true;
    return std::nullopt;
  }
  if (byte == lineFeed && previousByte_ != carriageReturn) lineFeedAlone_ = true;
  previousByte_ = byte;
  return byte;
}

// Too few fields: most often a file whose lines end in LF alone, which run
// together into the first field.
FatalError FieldReader::endedEarly(Step step) const {
  Cause cause{Failure::SettingsEmpty};
  if (lastField_) {
    cause.failure = lineFeedAlone_ ? Failure::SettingsEndedAfterLineFeeds : Failure::SettingsEnded;
    cause.subject = *lastField_;
  }
  return FatalError(code::inputPastEnd, step, cause);
}

void FieldReader::pushBack(std::uint8_t byte) { pushedBack_ = byte; }

Text FieldReader::readTextField(Step step) {
  const std::uint8_t first = firstByteOfField(*this, step);
  Collector collector{step, Failure::SettingsTextTooLong, {}};
  if (first == quote) {
    collectQuoted(*this, step, collector);
  } else {
    collectUnquoted(*this, step, FieldKind::Text, first, collector);
    collector.bytes = unquotedTextValue(collector.bytes);
  }
  lastField_ = collector.bytes;
  return collector.bytes;
}

float FieldReader::readNumberField(Step step) {
  const std::uint8_t first = firstByteOfField(*this, step);
  Collector collector{step, Failure::SettingsNumberTooLong, {}};
  collectUnquoted(*this, step, FieldKind::Number, first, collector);
  lastField_ = collector.bytes;
  return numberValue(collector.bytes, step);
}

// A machine short of memory can refuse a field's bytes before its bound is
// reached: that too is the memory for text exhausted, at the field's step.
template <typename Read>
auto withinTextMemory(Step step, Read read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw FatalError(code::outOfStringSpace, step, Cause{Failure::SettingsNoMemory});
  }
}

Settings readSettingsFields(FieldReader& reader) {
  Settings settings;
  settings.fontMode = withinTextMemory(Step::ReadFontMode, [&] { return reader.readTextField(Step::ReadFontMode); });
  settings.topLines = withinTextMemory(Step::ReadTopLines, [&] { return reader.readNumberField(Step::ReadTopLines); });
  settings.leftMargin =
      withinTextMemory(Step::ReadLeftMargin, [&] { return reader.readNumberField(Step::ReadLeftMargin); });
  return settings;
}

}  // namespace quimbrel
