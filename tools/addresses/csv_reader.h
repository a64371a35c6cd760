#pragma once
// Address records from a CSV file with a header row: by the usual English
// column names, or by formats that name the columns.

#include <memory>

#include "tools/addresses/source_record.h"
#include "tools/addresses/text_input.h"

namespace quimbrel::addresses {

// One record per row after the header, blank rows (every field empty) left
// out. Reads the header at once: throws InputError when the file has none
// or it lacks the columns asked for.
std::unique_ptr<RecordReader> csvRecords(TextStream& text, const ReadOptions& options);

}  // namespace quimbrel::addresses
