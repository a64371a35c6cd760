#include "tools/addresses/file_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/addresses/source_record.h"

namespace quimbrel::addresses {
namespace {

constexpr std::size_t pieceSize = 65536;

[[noreturn]] void fail(const std::string& what, int error) { throw InputError(what + std::strerror(error)); }

// An unnamed file in $TMPDIR (or /tmp), gone when it is closed.
int unnamedFile() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  int fd = ::open(directory, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    // A file system without unnamed files: a named one, removed at once.
    std::string name = std::string(directory) + "/quimbrel-addresses.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) fail("cannot keep standard input for the second reading: ", errno);
  return fd;
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("cannot keep standard input for the second reading: ", errno);
    data += count;
    size -= static_cast<std::size_t>(count);
  }
}

}  // namespace

FileSource::FileSource(const std::string& path) : buffer_(pieceSize) {
  ownsFd_ = path != "-";
  fd_ = ownsFd_ ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY) : STDIN_FILENO;
  if (fd_ < 0) fail("", errno);
  struct stat status {};
  if (::fstat(fd_, &status) != 0) fail("", errno);
  if (S_ISDIR(status.st_mode)) fail("", EISDIR);
  if (S_ISREG(status.st_mode)) {
    size_ = status.st_size;
    modified_ = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
  }
  start_ = ::lseek(fd_, 0, SEEK_CUR);
  seekable_ = start_ >= 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

FileSource::~FileSource() {
  if (ownsFd_) ::close(fd_);
  if (spool_ >= 0) ::close(spool_);
}

std::string_view FileSource::readFrom(int fd) {
  for (;;) {
    const ssize_t count = ::read(fd, buffer_.data(), buffer_.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("", errno);
    return {buffer_.data(), static_cast<std::size_t>(count)};
  }
}

std::string_view FileSource::next() {
  if (fromSpool_ && spoolRead_ < spoolSize_) {
    const ssize_t count = ::pread(spool_, buffer_.data(), buffer_.size(), spoolRead_);
    if (count <= 0) fail("cannot read standard input's copy again: ", count < 0 ? errno : EIO);
    spoolRead_ += count;
    return {buffer_.data(), static_cast<std::size_t>(count)};
  }
  const std::string_view piece = readFrom(fd_);
  if (!seekable_ && !piece.empty()) {
    if (spool_ < 0) spool_ = unnamedFile();
    writeAll(spool_, piece.data(), piece.size());
    spoolSize_ += static_cast<off_t>(piece.size());
    spoolRead_ = spoolSize_;
  }
  return piece;
}

void FileSource::rewind() {
  if (!seekable_) {
    fromSpool_ = true;
    spoolRead_ = 0;
    return;
  }
  struct stat status {};
  const bool same = size_ < 0 || (::fstat(fd_, &status) == 0 && status.st_size == size_ &&
                                  status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec == modified_);
  if (!same) throw InputError("the file changed while it was read");
  if (::lseek(fd_, start_, SEEK_SET) < 0) fail("", errno);
}

}  // namespace quimbrel::addresses
