#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

namespace quimbrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* settingsFileName = "env.dat";

struct HostErrorCode {
  int errorNumber;
  std::uint8_t code;
};

constexpr std::array<HostErrorCode, 13> hostErrorCodes = {{
    {ENOENT, code::fileNotFound},
    {ENOTDIR, code::pathNotFound},
    {ENAMETOOLONG, code::pathNotFound},
    {ELOOP, code::pathNotFound},
    {EACCES, code::pathFileAccessError},
    {EPERM, code::pathFileAccessError},
    {EISDIR, code::pathFileAccessError},
    {EAGAIN, code::permissionDenied},  // a mandatory lock refusing the read
    {ENXIO, code::deviceUnavailable},
    {ENODEV, code::deviceUnavailable},
    {ENOMEDIUM, code::diskNotReady},
    {EMEDIUMTYPE, code::diskMediaError},
    {EIO, code::deviceIoError},
}};

fs::path currentDirectory() {
  std::error_code error;
  fs::path directory = fs::current_path(error);
  if (error) throw FatalError(code::deviceUnavailable, Step::OpenSettings);
  return directory;
}

// Files copied from an old disk carry upper-case names: when env.dat itself
// is absent, its one case variant stands in. Several variants leave no way
// to choose, so the file counts as missing.
std::optional<fs::path> caseVariant(const fs::path& directory) {
  const Text wanted = toUpperAscii(settingsFileName);
  std::optional<fs::path> found;
  int matches = 0;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (toUpperAscii(it->path().filename().string()) != wanted) continue;
    found = it->path();
    ++matches;
  }
  if (error || matches != 1) return std::nullopt;
  return found;
}

[[noreturn]] void failOpen(int errorNumber) {
  throw FatalError(errorCodeForHostError(errorNumber, code::fileNotFound), Step::OpenSettings);
}

int openReadOnly(const fs::path& path) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int openSettingsDescriptor(const fs::path& directory) {
  int descriptor = openReadOnly(directory / settingsFileName);
  if (descriptor < 0 && errno == ENOENT) {
    const std::optional<fs::path> variant = caseVariant(directory);
    if (!variant) failOpen(ENOENT);
    descriptor = openReadOnly(*variant);
  }
  if (descriptor < 0) failOpen(errno);
  return descriptor;
}

// Linux opens a directory for reading and has no mandatory locks: a
// directory is refused as access denied, and another program's write lock
// on the file as the lock violation it would be elsewhere.
std::optional<std::uint8_t> refusalOfOpened(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) return code::pathFileAccessError;
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
    return code::permissionDenied;
  }
  return std::nullopt;
}

}  // namespace

std::uint8_t errorCodeForHostError(int errorNumber, std::uint8_t otherwise) {
  for (const HostErrorCode& entry : hostErrorCodes) {
    if (entry.errorNumber == errorNumber) return entry.code;
  }
  return otherwise;
}

SettingsFile::SettingsFile() : descriptor_(openSettingsDescriptor(currentDirectory())) {
  if (const std::optional<std::uint8_t> refusal = refusalOfOpened(descriptor_)) {
    ::close(descriptor_);
    throw FatalError(*refusal, Step::OpenSettings);
  }
}

SettingsFile::~SettingsFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t SettingsFile::read(std::span<std::uint8_t> into, Step step) {
  for (;;) {
    const ssize_t count = ::read(descriptor_, into.data(), into.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) throw FatalError(errorCodeForHostError(errno, code::pathFileAccessError), step);
  }
}

void SettingsFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  // After EINTR Linux has released the descriptor; nothing was written, so
  // nothing is lost.
  if (::close(descriptor) != 0 && errno != EINTR) {
    throw FatalError(errorCodeForHostError(errno, code::pathFileAccessError), Step::CloseSettings);
  }
}

}  // namespace quimbrel
