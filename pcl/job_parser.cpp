#include "pcl/job_parser.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace quimbrel::virtual_printer {
namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr char escape = '\x1B';

struct PrinterLine {
  std::string_view bytes;
  bool ended;
};

std::vector<PrinterLine> splitLines(std::string_view stream) {
  std::vector<PrinterLine> lines;
  while (!stream.empty()) {
    const auto end = stream.find(lineEnd);
    if (end == std::string_view::npos) {
      lines.push_back({stream, false});
      break;
    }
    lines.push_back({stream.substr(0, end), true});
    stream.remove_prefix(end + lineEnd.size());
  }
  return lines;
}

// The column as the sending channel counts it: printable bytes (those from
// 20 hex up) advance it, a backspace steps back, a carriage return resets it.
int countedColumns(std::string_view line) {
  int column = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
      ++column;
    } else if (byte == '\b' && column > 0) {
      --column;
    } else if (byte == '\r') {
      column = 0;
    }
  }
  return column;
}

// A value field: digits with an optional sign, point and exponent, with
// the single blank before and after that a margin's number text carries.
std::optional<double> valueOf(std::string_view field) {
  if (field.find_first_not_of("0123456789.E+- ") != std::string_view::npos) return std::nullopt;
  if (field.starts_with(' ')) field.remove_prefix(1);
  if (field.ends_with(' ')) field.remove_suffix(1);
  double value = 0;
  const char* const last = field.data() + field.size();
  const auto [end, error] = std::from_chars(field.data(), last, value);
  if (error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct CommandForm {
  std::string_view prefix;
  char terminator;
  RecordKind kind;
};

constexpr CommandForm commandForms[] = {
    {"\x1B(s", 'P', RecordKind::Spacing},
    {"\x1B(s", 'T', RecordKind::Typeface},
    {"\x1B&l", 'O', RecordKind::Orientation},
    {"\x1B&l", 'H', RecordKind::PaperSource},
    {"\x1B&a", 'L', RecordKind::LeftMargin},
};

// A line that is exactly one command of the envelope job, or nothing.
std::optional<JobRecord> commandOf(std::string_view line) {
  if (line == "\x1B" "E") return JobRecord{.kind = RecordKind::Reset, .bytes = std::string(line)};
  for (const CommandForm& form : commandForms) {
    if (line.size() <= form.prefix.size() + 1 || !line.starts_with(form.prefix) || line.back() != form.terminator) {
      continue;
    }
    const std::string_view field = line.substr(form.prefix.size(), line.size() - form.prefix.size() - 1);
    if (const auto value = valueOf(field)) {
      return JobRecord{.kind = form.kind, .bytes = std::string(line), .value = *value, .valueField = std::string(field)};
    }
  }
  return std::nullopt;
}

struct Parse {
  std::vector<Job> jobs;
  Job job;
  bool inAddress = false;      // the left margin or a first text line has come
  int addressLines = 0;
  bool continuing = false;     // the last line was broken at the line width
};

void finishJob(Parse& parse) {
  parse.jobs.push_back(std::move(parse.job));
  parse.job = Job{};
  parse.inAddress = false;
  parse.addressLines = 0;
  parse.continuing = false;
}

void addEmptyLine(Job& job) {
  if (!job.records.empty() && job.records.back().kind == RecordKind::EmptyLines) {
    ++job.records.back().emptyLines;
  } else {
    job.records.push_back({.kind = RecordKind::EmptyLines, .emptyLines = 1});
  }
}

void addAddressLine(Parse& parse, PrinterLine line) {
  const bool continued = parse.continuing;
  if (!continued) ++parse.addressLines;
  parse.inAddress = true;
  parse.continuing = countedColumns(line.bytes) == printerLineWidth;
  parse.job.records.push_back({.kind = RecordKind::AddressLine,
                               .bytes = std::string(line.bytes),
                               .addressLine = parse.addressLines,
                               .continued = continued,
                               .lineEnded = line.ended});
}

void addLine(Parse& parse, PrinterLine line) {
  parse.job.bytes += line.bytes;
  if (line.ended) parse.job.bytes += lineEnd;
  if (parse.continuing || (!line.bytes.empty() && line.bytes.front() != escape)) {
    addAddressLine(parse, line);
  } else if (line.bytes.empty()) {
    if (parse.inAddress) {
      addAddressLine(parse, line);
    } else {
      addEmptyLine(parse.job);
    }
  } else if (auto command = commandOf(line.bytes)) {
    command->lineEnded = line.ended;
    const RecordKind kind = command->kind;
    parse.job.records.push_back(std::move(*command));
    if (kind == RecordKind::LeftMargin) parse.inAddress = true;
    if (kind == RecordKind::Reset) {
      parse.job.finished = true;
      finishJob(parse);
    }
  } else {
    parse.job.records.push_back(
        {.kind = RecordKind::Unrecognised, .bytes = std::string(line.bytes), .lineEnded = line.ended});
  }
}

}  // namespace

std::vector<Job> parseJobs(std::string_view stream) {
  Parse parse;
  for (const PrinterLine& line : splitLines(stream)) addLine(parse, line);
  if (!parse.job.bytes.empty()) finishJob(parse);
  return parse.jobs;
}

}  // namespace quimbrel::virtual_printer
