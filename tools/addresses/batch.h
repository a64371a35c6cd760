#pragma once
// The whole run over one address file, apart from where its bytes come
// from and go: every record checked in one reading of the file, one at a
// time, its keystrokes (or the text of --dry-run) handed to the output to
// hold, and written only when all are good.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/addresses/source_record.h"
#include "tools/addresses/text_input.h"

namespace quimbrel::addresses {

enum class FileFormat { Detect, Csv, Vcard };

struct BatchOptions {
  FileFormat format = FileFormat::Detect;
  ReadOptions read{};
  std::string encoding{};  // for iconv; empty for UTF-8
  bool skipBad = false;
  bool dryRun = false;
  bool verbose = false;  // a line for each record left out without an address
};

class BatchOutput {
 public:
  virtual ~BatchOutput() = default;
  // One line for standard error, its line end included.
  virtual void message(std::string_view line) = 0;
  // Bytes for standard output, kept until the run is over (out of memory,
  // for a list of any length). Throws InputError when they cannot be kept.
  virtual void hold(std::string_view bytes) = 0;
  // Writes what was held; false when it could not be written (the output
  // says why).
  virtual bool release() = 0;
};

constexpr std::string_view programName = "quimbrel-addresses";

// 0, or 1 when nothing may be written (or the writing failed).
int runBatch(std::string_view fileName, ByteSource& source, const BatchOptions& options, BatchOutput& output);

// A run over a text in memory, handed to the readers in pieces of `piece`
// bytes, with everything it writes.
struct BatchResult {
  int status = 0;
  std::string output;    // for standard output
  std::string messages;  // for standard error, one a line
};
BatchResult runBatch(std::string_view fileName, std::string_view text, const BatchOptions& options,
                     std::size_t piece = 65536);

}  // namespace quimbrel::addresses
