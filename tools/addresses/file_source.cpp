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
// More than the start of a file takes to tell its format.
constexpr std::size_t mostKept = 16 * pieceSize;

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
  if (fd < 0) fail("cannot keep the keystrokes until every record is checked: ", errno);
  return fd;
}

// Every byte to `fd`; the errno of a failure, else 0.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

}  // namespace

FileSource::FileSource(const std::string& path) : buffer_(pieceSize) {
  ownsFd_ = path != "-";
  fd_ = ownsFd_ ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY) : STDIN_FILENO;
  if (fd_ < 0) fail("", errno);
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (ownsFd_) ::close(fd_);
    fail("", EISDIR);
  }
}

FileSource::~FileSource() {
  if (ownsFd_) ::close(fd_);
}

std::string_view FileSource::next() {
  if (replayed_ < kept_.size()) {
    const std::string_view piece = std::string_view(kept_).substr(replayed_, pieceSize);
    replayed_ += piece.size();
    return piece;
  }
  for (;;) {
    const ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail("", errno);
    const std::string_view piece(buffer_.data(), static_cast<std::size_t>(count));
    if (keeping_ && kept_.size() <= mostKept) kept_ += piece;
    return piece;
  }
}

void FileSource::rewind() {
  if (!keeping_ || kept_.size() > mostKept) throw InputError("the file's start cannot be read again");
  keeping_ = false;
  replayed_ = 0;
}

HeldOutput::~HeldOutput() {
  if (file_ >= 0) ::close(file_);
}

void HeldOutput::spill() {
  if (file_ < 0) file_ = unnamedFile();
  if (const int error = writeAll(file_, pending_); error != 0) {
    fail("cannot keep the keystrokes until every record is checked: ", error);
  }
  pending_.clear();
}

void HeldOutput::hold(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= pieceSize) spill();
}

std::string HeldOutput::release() {
  int error = 0;
  if (file_ >= 0) {
    spill();
    std::vector<char> buffer(pieceSize);
    for (off_t at = 0; error == 0;) {
      const ssize_t count = ::pread(file_, buffer.data(), buffer.size(), at);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        error = count < 0 ? errno : 0;
        break;
      }
      error = writeAll(STDOUT_FILENO, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      at += count;
    }
  } else {
    error = writeAll(STDOUT_FILENO, pending_);
  }
  pending_.clear();
  return error == 0 ? "" : std::strerror(error);
}

}  // namespace quimbrel::addresses
