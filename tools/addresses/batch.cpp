#include "tools/addresses/batch.h"

#include <memory>

#include "tools/addresses/csv_reader.h"
#include "tools/addresses/envelope.h"
#include "tools/addresses/keystrokes.h"
#include "tools/addresses/vcard_reader.h"

namespace quimbrel::addresses {
namespace {

std::string recordPlace(const SourceRecord& record) {
  std::string place = "record " + std::to_string(record.number);
  if (record.line != 0) place += " (line " + std::to_string(record.line) + ")";
  return place;
}

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::string typeName(AddressType type) {
  return type == AddressType::Home ? "home" : type == AddressType::Work ? "work" : "postal";
}

// A file that begins with BEGIN:VCARD (after a byte order mark and blank
// lines) is a vCard file; anything else is read as CSV. Only its start is
// looked at, so that it can be read again from there.
FileFormat detectedFormat(ByteSource& source, const std::string& encoding) {
  constexpr std::size_t mostBlanks = 4096;
  TextStream text(source, encoding);
  int c = text.get();
  for (std::size_t blanks = 0; blanks < mostBlanks && (c == ' ' || c == '\t' || c == '\r' || c == '\n'); ++blanks) {
    c = text.get();
  }
  std::string start;
  for (; c >= 0 && start.size() < 11; c = text.get())
    start += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  return start == "BEGIN:VCARD" ? FileFormat::Vcard : FileFormat::Csv;
}

std::unique_ptr<RecordReader> recordsOf(TextStream& text, FileFormat format, const ReadOptions& options) {
  if (format == FileFormat::Csv) return csvRecords(text, options);
  return vcardRecords(text, options);
}

struct Tally {
  std::size_t good = 0;
  std::size_t bad = 0;
  std::size_t withoutAddress = 0;
};

class Run {
 public:
  Run(std::string_view fileName, ByteSource& source, const BatchOptions& options, BatchOutput& output)
      : prefix_(std::string(programName) + ": " + std::string(fileName) + ": "),
        source_(source),
        options_(options),
        output_(output) {}

  int operator()() {
    try {
      format_ = options_.format;
      if (format_ == FileFormat::Detect) {
        format_ = detectedFormat(source_, options_.encoding);
        source_.rewind();
      }
      if (format_ == FileFormat::Vcard && !options_.read.lineFormats.empty()) {
        throw InputError("--line is for CSV files, and this is a vCard file");
      }
      check();
      if (!worthWriting()) return 1;
      if (!options_.dryRun) output_.hold(noMoreEnvelopes);
      return output_.release() ? 0 : 1;
    } catch (const InputError& error) {
      say(error.what());
      return 1;
    }
  }

 private:
  void say(const std::string& text) { output_.message(prefix_ + text + "\n"); }

  void check() {
    TextStream text(source_, options_.encoding);
    const std::unique_ptr<RecordReader> records = recordsOf(text, format_, options_.read);
    SourceRecord record;
    while (records->next(record)) {
      if (record.withoutAddress) {
        ++tally_.withoutAddress;
        if (options_.verbose) say(recordPlace(record) + ": " + record.problem + ", left out");
        continue;
      }
      const EnvelopeCheck check = checkEnvelope(record);
      if (!check.envelope) {
        ++tally_.bad;
        say(recordPlace(record) + ": " + check.problem);
        continue;
      }
      ++tally_.good;
      for (const std::string& warning : check.warnings) say(recordPlace(record) + ": " + warning);
      if (options_.dryRun) {
        output_.hold(envelopeAsText(*check.envelope, tally_.good));
        continue;
      }
      keys_.assign(tally_.good > 1 ? anotherEnvelope : "");
      appendKeystrokes(*check.envelope, keys_);
      output_.hold(keys_);
    }
  }

  bool worthWriting() {
    if (tally_.withoutAddress > 0) {
      say(plural(tally_.withoutAddress, "contact") + " without a " + typeName(options_.read.type) +
          " address left out");
    }
    if (tally_.bad > 0 && !options_.skipBad) {
      say(plural(tally_.bad, "bad record") + ", nothing written (--skip-bad leaves them out)");
      return false;
    }
    if (tally_.bad > 0) say(plural(tally_.bad, "bad record") + " left out");
    if (tally_.good == 0) {
      say("no address to print");
      return false;
    }
    return true;
  }

  std::string prefix_;
  ByteSource& source_;
  const BatchOptions& options_;
  BatchOutput& output_;
  FileFormat format_ = FileFormat::Csv;
  Tally tally_;
  std::string keys_;  // of one envelope, its room kept from one to the next
};

class MemoryOutput : public BatchOutput {
 public:
  explicit MemoryOutput(BatchResult& result) : result_(result) {}
  void message(std::string_view line) override { result_.messages += line; }
  void hold(std::string_view bytes) override { held_ += bytes; }
  bool release() override {
    result_.output = std::move(held_);
    return true;
  }

 private:
  BatchResult& result_;
  std::string held_;
};

}  // namespace

int runBatch(std::string_view fileName, ByteSource& source, const BatchOptions& options, BatchOutput& output) {
  return Run(fileName, source, options, output)();
}

BatchResult runBatch(std::string_view fileName, std::string_view text, const BatchOptions& options, std::size_t piece) {
  BatchResult result;
  StringSource source(text, piece);
  MemoryOutput output(result);
  result.status = runBatch(fileName, source, options, output);
  return result;
}

}  // namespace quimbrel::addresses
