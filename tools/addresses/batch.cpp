#include "tools/addresses/batch.h"

#include <vector>

#include "tools/addresses/envelope.h"
#include "tools/addresses/keystrokes.h"
#include "tools/addresses/utf8.h"
#include "tools/addresses/vcard_reader.h"

namespace quimbrel::addresses {
namespace {

std::string recordPlace(const SourceRecord& record) {
  std::string place = "record " + std::to_string(record.number);
  if (record.line != 0) place += " (line " + std::to_string(record.line) + ")";
  return place;
}

// Windows programs save "Unicode" text as UTF-16, which reads as
// nonsense byte by byte: the file is refused as a whole, with the way out.
bool startsAsUtf16(std::string_view text) { return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"); }

std::vector<SourceRecord> readRecords(std::string_view text, const BatchOptions& options) {
  if (startsAsUtf16(text)) throw InputError("the file is UTF-16 text, and only UTF-8 is read: save it as UTF-8");
  const FileFormat format = options.format == FileFormat::Detect ? detectedFormat(text) : options.format;
  if (format == FileFormat::Vcard) {
    if (!options.csv.lineFormats.empty()) throw InputError("--line is for CSV files, and this is a vCard file");
    return readVcards(text, options.csv.type);
  }
  return readCsv(text, options.csv);
}

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

}  // namespace

FileFormat detectedFormat(std::string_view text) {
  text = withoutByteOrderMark(text);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return FileFormat::Csv;
  const std::string_view start = text.substr(first, 11);
  std::string upper;
  for (const char c : start) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper == "BEGIN:VCARD" ? FileFormat::Vcard : FileFormat::Csv;
}

BatchResult runBatch(std::string_view fileName, std::string_view text, const BatchOptions& options) {
  BatchResult result;
  const std::string prefix = std::string(programName) + ": " + std::string(fileName) + ": ";
  std::vector<SourceRecord> records;
  try {
    records = readRecords(text, options);
  } catch (const InputError& error) {
    result.messages = prefix + error.what() + "\n";
    result.status = 1;
    return result;
  }
  std::vector<Envelope> envelopes;
  std::size_t bad = 0;
  for (const SourceRecord& record : records) {
    const EnvelopeCheck check = checkEnvelope(record);
    if (!check.envelope) {
      ++bad;
      result.messages += prefix + recordPlace(record) + ": " + check.problem + "\n";
      continue;
    }
    for (const std::string& warning : check.warnings) result.messages += prefix + recordPlace(record) + ": " + warning + "\n";
    envelopes.push_back(*check.envelope);
  }
  if (bad > 0 && !options.skipBad) {
    result.messages += prefix + plural(bad, "bad record") + ", nothing written (--skip-bad leaves them out)\n";
    result.status = 1;
    return result;
  }
  if (bad > 0) result.messages += prefix + plural(bad, "bad record") + " left out\n";
  if (envelopes.empty()) {
    result.messages += prefix + "no address to print\n";
    result.status = 1;
    return result;
  }
  result.output = options.dryRun ? envelopesAsText(envelopes) : keystrokesFor(envelopes);
  return result;
}

}  // namespace quimbrel::addresses
