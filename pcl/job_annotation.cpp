#include "pcl/job_annotation.h"

#include <cstdio>

#include "pcl/glyph_text.h"

namespace quimbrel::virtual_printer {
namespace {

// Wide enough for the longest margin command, ESC &a 1.234568E+07 L.
constexpr int commandColumnWidth = 22;

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

struct NamedValue {
  double value;
  const char* name;
};

// The name of a known value, or the bare number for one the job should not send.
template <std::size_t N>
std::string nameOf(double value, const NamedValue (&names)[N]) {
  for (const NamedValue& known : names) {
    if (known.value == value) return known.name;
  }
  return "value " + numberText(value) + " (unknown)";
}

constexpr NamedValue spacings[] = {{0, "fixed"}, {1, "proportional"}};
constexpr NamedValue typefaces[] = {{3, "Courier (3)"}, {4101, "CG Times (4101)"}};
constexpr NamedValue orientations[] = {{0, "portrait"}, {1, "landscape"}};

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

std::string meaningOf(const JobRecord& record) {
  switch (record.kind) {
    case RecordKind::Spacing: return "spacing: " + nameOf(record.value, spacings);
    case RecordKind::Typeface: return "typeface: " + nameOf(record.value, typefaces);
    case RecordKind::Orientation: return "orientation: " + nameOf(record.value, orientations);
    case RecordKind::PaperSource:
      return record.value == 0 ? "eject page" : "paper source: value " + numberText(record.value) + " (unknown)";
    case RecordKind::LeftMargin:
      return "left margin: number text \"" + record.valueField + "\", value " + numberText(record.value) +
             " columns";
    case RecordKind::Reset: return "printer reset";
    case RecordKind::EmptyLines: return plural(record.emptyLines, " empty line", " empty lines");
    case RecordKind::AddressLine:
      return "address line " + std::to_string(record.addressLine) + (record.continued ? " (continued)" : "") + ": " +
             quotedText(record.bytes);
    case RecordKind::Unrecognised: return "unrecognised bytes: " + hexBytes(record.bytes);
  }
  return {};
}

// The bytes of a command as they read, ESC spelt out; empty for text.
std::string commandColumn(const JobRecord& record) {
  switch (record.kind) {
    case RecordKind::AddressLine:
    case RecordKind::Unrecognised: return {};
    case RecordKind::EmptyLines:
      return record.emptyLines == 1 ? "CR LF" : "CR LF x" + std::to_string(record.emptyLines);
    default: return "ESC " + record.bytes.substr(1);
  }
}

std::string annotationLine(const JobRecord& record) {
  std::string line = "  " + commandColumn(record) + ' ';
  if (line.size() < 2 + commandColumnWidth) line.resize(2 + commandColumnWidth, ' ');
  line += meaningOf(record);
  if (!record.lineEnded) line += " (no line end)";
  return line + '\n';
}

}  // namespace

std::string annotateJob(const Job& job, int number) {
  std::string text = "Job " + std::to_string(number) + ": " + plural(static_cast<int>(job.bytes.size()), " byte", " bytes");
  text += job.finished ? "\n" : ", unfinished (no printer reset)\n";
  for (const JobRecord& record : job.records) text += annotationLine(record);
  return text;
}

std::string annotateJobs(const std::vector<Job>& jobs) {
  if (jobs.empty()) return "The printer received nothing.\n";
  std::string text;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i > 0) text += '\n';
    text += annotateJob(jobs[i], static_cast<int>(i + 1));
  }
  return text;
}

}  // namespace quimbrel::virtual_printer
