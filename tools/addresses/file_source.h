#pragma once
// An address file, or standard input, read in pieces of 64 KiB. The
// pieces read before a rewind are kept to be read again, so that a pipe's
// start can be looked at too.

#include <string>
#include <string_view>
#include <vector>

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
  // Throws InputError when more than the start was read before it.
  void rewind() override;

 private:
  int fd_ = -1;
  bool ownsFd_ = false;
  bool keeping_ = true;  // until the rewind
  std::string kept_;     // the pieces read before it
  std::size_t replayed_ = 0;
  std::vector<char> buffer_;
};

// Keeps a run's output in memory, and past 64 KiB in an unnamed temporary
// file (in $TMPDIR, else /tmp), until it is written to standard output.
class HeldOutput {
 public:
  HeldOutput() = default;
  ~HeldOutput();
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  // Throws InputError when the file cannot be written.
  void hold(std::string_view bytes);
  // The error text when standard output could not be written, else empty.
  std::string release();

 private:
  void spill();

  std::string pending_;
  int file_ = -1;
};

}  // namespace quimbrel::addresses
