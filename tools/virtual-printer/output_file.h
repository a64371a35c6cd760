#pragma once
// The files the virtual printer writes (the saved job bytes, the envelope
// pictures), opened so that a name can only ever mean a regular file.

#include <string>
#include <string_view>

#include "tools/virtual-printer/unique_fd.h"

namespace quimbrel::virtual_printer {

// Creates `path` with mode 0644 or empties the regular file already there.
// A symbolic link in the last component, a directory, a device or a FIFO is
// refused before anything is written. Throws std::runtime_error naming the
// path.
UniqueFd openOutputFile(const std::string& path);

// Checks, without creating anything, that openOutputFile(path) can succeed
// later: a regular file there that may be written, or a directory that
// takes a new file. Throws std::runtime_error naming the path.
void checkOutputPlace(const std::string& path);

// Throws std::system_error naming `path` when not every byte is written.
void writeAll(const UniqueFd& file, std::string_view bytes, const std::string& path);

}  // namespace quimbrel::virtual_printer
