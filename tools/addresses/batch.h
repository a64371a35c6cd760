#pragma once
// The whole run over one address file, apart from its input and output:
// the keystrokes (or the text of --dry-run), the messages and the exit
// status.

#include <string>
#include <string_view>

#include "tools/addresses/csv_reader.h"

namespace quimbrel::addresses {

enum class FileFormat { Detect, Csv, Vcard };

struct BatchOptions {
  FileFormat format = FileFormat::Detect;
  CsvOptions csv{};  // its type serves the vCard reader too
  bool skipBad = false;
  bool dryRun = false;
};

struct BatchResult {
  int status = 0;        // 0, or 1 when nothing may be written
  std::string output;    // for standard output
  std::string messages;  // for standard error, one a line
};

constexpr std::string_view programName = "quimbrel-addresses";

// A file that begins with BEGIN:VCARD (after a byte order mark and blank
// lines) is a vCard file; anything else is read as CSV.
FileFormat detectedFormat(std::string_view text);

BatchResult runBatch(std::string_view fileName, std::string_view text, const BatchOptions& options);

}  // namespace quimbrel::addresses
