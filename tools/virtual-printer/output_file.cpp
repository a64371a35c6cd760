/*
 * Opens, checks and fills output files. openOutputFile judges the file through the descriptor it
 * already holds, so what it checked is what it empties and returns for writeAll. checkOutputPlace
 * looks at the name alone, for files opened later, so its answer may be out of date by then.
 * Refusals are std::runtime_error and failed system calls std::system_error, which derives from
 * it, so one catch takes both.
 */
#include "tools/virtual-printer/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace quimbrel::virtual_printer {
namespace {

[[noreturn]] void throwError(int error, const std::string& path) {
  throw std::system_error(error, std::generic_category(), path);
}

}  // namespace

UniqueFd openOutputFile(const std::string& path) {
  // Non-blocking, so that a FIFO without a reader fails instead of waiting;
  // no controlling terminal is taken from a terminal named by mistake.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!file && errno == ELOOP) throw std::runtime_error(path + ": a symbolic link, not followed");
  if (!file) throwError(errno, path);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throwError(errno, path);
  if (!S_ISREG(status.st_mode)) throw std::runtime_error(path + ": not a regular file, not written");
  // Emptied here instead of with O_TRUNC at the open, so the regular-file check comes first.
  if (::ftruncate(file.get(), 0) != 0) throwError(errno, path);
  return file;
}

void checkOutputPlace(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) throw std::runtime_error(path + ": a symbolic link, not followed");
    if (!S_ISREG(status.st_mode)) throw std::runtime_error(path + ": not a regular file, not written");
    if (::access(path.c_str(), W_OK) != 0) throwError(errno, path);
    return;
  }
  // Only a missing name goes on to the directory check.
  if (errno != ENOENT) throwError(errno, path);
  const std::string::size_type slash = path.rfind('/');
  // "out/env-1.svg" gives "out", "/env-1.svg" gives "/", and "env-1.svg" gives ".".
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(directory.c_str(), &status) != 0) throwError(errno, directory);
  if (!S_ISDIR(status.st_mode)) throw std::runtime_error(directory + ": not a directory");
  if (::access(directory.c_str(), W_OK | X_OK) != 0) throwError(errno, directory);
}

void writeAll(const UniqueFd& file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so EIO stands in; looping on would never end.
    if (written <= 0) throwError(written < 0 ? errno : EIO, path);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace quimbrel::virtual_printer
