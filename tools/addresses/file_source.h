#pragma once
// An address file, or standard input, read in pieces of 64 KiB. A second
// pass reads a regular file again from its start; what cannot be read
// twice (a pipe, a terminal) is kept in an unnamed temporary file as it
// is read the first time.

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "tools/addresses/text_input.h"

namespace quimbrel::addresses {

class FileSource : public ByteSource {
 public:
  // Throws InputError when the file cannot be opened; "-" is standard
  // input.
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::string_view next() override;
  void rewind() override;

 private:
  std::string_view readFrom(int fd);

  int fd_ = -1;
  bool ownsFd_ = false;
  off_t start_ = 0;      // where the file was when it was opened
  bool seekable_ = false;
  int spool_ = -1;       // the bytes read so far, when not seekable
  off_t spoolRead_ = 0;  // the second pass's place in them
  off_t spoolSize_ = 0;
  bool fromSpool_ = false;
  long long size_ = -1;  // of a regular file at the start, -1 otherwise
  long long modified_ = 0;
  std::vector<char> buffer_;
};

}  // namespace quimbrel::addresses
