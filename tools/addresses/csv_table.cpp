#include "tools/addresses/csv_table.h"

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {
namespace {

// The header line is read ahead whole to find its separator.
constexpr std::size_t longestHeaderLine = 1 << 20;

bool isSpace(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

char separatorOf(std::string_view text) {
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',' ? 1 : 0;
    semicolons += c == ';' ? 1 : 0;
  }
  return semicolons > commas ? ';' : ',';
}

int CsvRows::nextByte() {
  if (separator_ == 0) {
    bool quoted = false;
    for (int c = text_.get(); c >= 0; c = text_.get()) {
      header_ += static_cast<char>(c);
      quoted = quoted != (c == '"');
      if (!quoted && isLineEnd(c)) break;
      if (header_.size() > longestHeaderLine) {
        throw InputError("the header line is longer than " + std::to_string(longestHeaderLine) + " bytes");
      }
    }
    separator_ = separatorOf(header_);
  }
  if (headerAt_ < header_.size()) return static_cast<unsigned char>(header_[headerAt_++]);
  if (!header_.empty()) header_ = std::string();
  return text_.get();
}

// The plain bytes of a field up to the next byte that matters to the
// state, taken at once: a field's bytes are most of a file.
void CsvRows::appendRun(State state) {
  if (separator_ == 0 || headerAt_ < header_.size()) return;
  const std::string_view ahead = text_.ahead();
  std::size_t run = 0;
  const auto plain = [&](char c) {
    return c != '"' && c != '\r' && c != '\n' && (state == State::Quoted || c != separator_);
  };
  while (run < ahead.size() && plain(ahead[run])) ++run;
  const std::size_t room = largestField - std::min(largestField, field_.size());
  field_.append(ahead.substr(0, std::min(run, room)));
  fieldOverlong_ = fieldOverlong_ || run > room;
  text_.skip(run);
  if (run > 0) afterCr_ = false;
}

// The row's strings are kept from row to row, their room with them.
void CsvRows::endField(CsvRow& row) {
  if (++row.fieldCount <= mostColumns + 1) {
    if (row.fields.size() < row.fieldCount) row.fields.emplace_back();
    row.fields[row.fieldCount - 1].assign(field_);
    row.overlong.push_back(fieldOverlong_);
  }
  field_.clear();
  fieldOverlong_ = false;
}

void CsvRows::endRow(CsvRow& row) {
  endField(row);
  row.fields.resize(std::min(row.fieldCount, mostColumns + 1));
}

void CsvRows::fail(std::size_t record, std::string_view what, bool withLine) const {
  const std::string row = record == 0 ? "the header" : "record " + std::to_string(record);
  throw InputError(row + (withLine ? " (line " + std::to_string(lineEnds_ + 1) + ")" : "") + ": " + std::string(what));
}

bool CsvRows::next(CsvRow& row, std::size_t record) {
  row.overlong.clear();
  row.fieldCount = 0;
  State state = State::FieldStart;
  bool started = false;
  auto append = [this](int c) {
    if (field_.size() < largestField)
      field_ += static_cast<char>(c);
    else
      fieldOverlong_ = true;
  };
  for (;;) {
    if (state == State::Unquoted || state == State::Quoted) appendRun(state);
    const int c = nextByte();
    if (c < 0) {
      if (state == State::Quoted) fail(record, "a quoted field is never closed", false);
      if (started) endRow(row);
      return started;
    }
    if (!started && !isLineEnd(c)) {
      started = true;
      row.line = lineEnds_ + 1;
    }
    lineEnds_ += (c == '\r' || (c == '\n' && !afterCr_)) ? 1 : 0;
    afterCr_ = c == '\r';
    const bool separator = c == separator_;
    if (state == State::Quoted) {
      if (c == '"')
        state = State::QuoteInQuoted;
      else
        append(c);
      continue;
    }
    if (state == State::QuoteInQuoted && c == '"') {
      append(c);
      state = State::Quoted;
      continue;
    }
    if (separator) {
      endField(row);
      state = State::FieldStart;
    } else if (isLineEnd(c) && started) {
      endRow(row);
      return true;
    } else if (isLineEnd(c)) {
      continue;  // a blank line
    } else if (state == State::FieldStart) {
      if (c == '"')
        state = State::Quoted;
      else if (!isSpace(c))
        append(c), state = State::Unquoted;
    } else if (state == State::Unquoted && c != '"') {
      append(c);
    } else if (!isSpace(c)) {
      fail(record, "a quote inside an unquoted field or text after a closing quote", true);
    } else if (state != State::Unquoted) {
      state = State::AfterQuoted;
    } else {
      append(c);
    }
  }
}

}  // namespace quimbrel::addresses
