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

// The value of a text field as its bytes come: what the value drops
// (leading blanks, trailing spaces, whatever follows a quoted text) costs
// nothing; what it keeps is bounded by the memory for text.
class TextValue {
 public:
  // Of a quoted field, the bytes between its quotes; of an unquoted one,
  // every byte collected.
  TextValue(Step step, bool quoted) : step_(step), phase_(quoted ? Phase::Quoted : Phase::Leading) {}

  void add(std::uint8_t byte) {
    switch (phase_) {
      case Phase::Leading:
        if (byte == space || byte == tab || byte == lineFeed) return;
        phase_ = byte == quote ? Phase::Quoted : Phase::Plain;
        if (byte == quote) return;
        [[fallthrough]];
      case Phase::Plain:
        // Spaces count only once something follows them.
        if (byte == space) {
          ++pendingSpaces_;
          return;
        }
        keep(pendingSpaces_, space);
        pendingSpaces_ = 0;
        keep(1, byte);
        return;
      case Phase::Quoted:
        if (byte == quote) {
          phase_ = Phase::Ignored;
        } else {
          keep(1, byte);
        }
        return;
      case Phase::Ignored: return;
    }
  }
  const Text& value() const { return value_; }

 private:
  enum class Phase { Leading, Plain, Quoted, Ignored };

  void keep(std::size_t count, std::uint8_t byte) {
    if (count > maxTextBytes - value_.size()) {
      throw FatalError(code::outOfStringSpace, step_, Cause{Failure::SettingsTextTooLong});
    }
    value_.append(count, static_cast<char>(byte));
  }

  Step step_;
  Phase phase_;
  std::size_t pendingSpaces_ = 0;
  Text value_;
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

void collectQuoted(FieldReader& reader, Step step, TextValue& text) {
  for (std::optional<std::uint8_t> byte = reader.readByte(step); byte && *byte != quote; byte = reader.readByte(step)) {
    if (*byte != nul) text.add(*byte);
  }
  finishField(reader, step);
}

// An LF does not end a line here, and a CR right after LFs is taken as part
// of that odd line end, so LF-only files run their lines together. Each
// byte collected goes to `collector` as it comes.
template <typename Collector>
void collectUnquoted(FieldReader& reader, Step step, FieldKind kind, std::uint8_t first, Collector& collector) {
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

// A number's bytes go to its reader as they come, which keeps only what
// the value needs.
struct NumberCollector {
  NumberReader& reader;
  void add(std::uint8_t byte) { reader.add(static_cast<char>(byte)); }
};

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
  TextValue text(step, first == quote);
  if (first == quote) {
    collectQuoted(*this, step, text);
  } else {
    collectUnquoted(*this, step, FieldKind::Text, first, text);
  }
  lastField_ = text.value();
  return text.value();
}

float FieldReader::readNumberField(Step step) {
  const std::uint8_t first = firstByteOfField(*this, step);
  NumberReader number;
  NumberCollector collector{number};
  collectUnquoted(*this, step, FieldKind::Number, first, collector);
  lastField_ = number.shownText();
  return number.value(step);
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
