#pragma once
// The bytes a printer received, read back as the envelope jobs they make:
// one record per command or printer line, the jobs split at the printer
// reset. Nothing here trusts the bytes: what matches no command is kept as
// unrecognised bytes, and text is kept as the bytes that came.

#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::virtual_printer {

enum class RecordKind {
  Spacing,       // ESC ( s # P: 0 fixed, 1 proportional
  Typeface,      // ESC ( s # T: the typeface family
  Orientation,   // ESC & l # O: 1 landscape
  PaperSource,   // ESC & l # H: 0 ejects the page
  LeftMargin,    // ESC & a <number text> L: the margin in columns
  Reset,         // ESC E: ends the job
  EmptyLines,    // line ends in a row with nothing before them
  AddressLine,   // a printer line of text
  Unrecognised,  // a line that starts like a command but is none
};

struct JobRecord {
  RecordKind kind;
  std::string bytes{};      // the printer line, without its line end
  double value = 0;         // a command's value field
  std::string valueField{}; // that field as sent (a margin keeps its blanks)
  int emptyLines = 0;       // EmptyLines: how many
  int addressLine = 0;      // AddressLine: counted from 1 in the job
  bool continued = false;   // AddressLine: the rest after a break at column 80
  bool lineEnded = true;    // false only for bytes that came without CR LF last
};

struct Job {
  std::vector<JobRecord> records;
  std::string bytes;        // everything the job sent, line ends included
  bool finished = false;    // ended by a printer reset
};

// A printer line that fills this many counted columns was broken by the
// sender's channel; the line after it continues the same text.
inline constexpr int printerLineWidth = 80;

std::vector<Job> parseJobs(std::string_view stream);

}  // namespace quimbrel::virtual_printer
