#include "settings/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "errors/signals.h"

namespace quimbrel {
namespace {

constexpr const char* settingsFileName = "env.dat";

struct HostErrorCode {
  int errorNumber;
  std::uint8_t code;
  Failure failureAtOpen;  // the words for the user when the open fails so
};

constexpr std::array<HostErrorCode, 13> hostErrorCodes = {{
    {ENOENT, code::fileNotFound, Failure::SettingsMissing},
    {ENOTDIR, code::pathNotFound, Failure::SettingsPathNotFound},
    {ENAMETOOLONG, code::pathNotFound, Failure::SettingsPathNotFound},
    {ELOOP, code::pathNotFound, Failure::SettingsPathNotFound},
    {EACCES, code::pathFileAccessError, Failure::SettingsDenied},
    {EPERM, code::pathFileAccessError, Failure::SettingsDenied},
    {EISDIR, code::pathFileAccessError, Failure::SettingsIsFolder},
    {EAGAIN, code::permissionDenied, Failure::SettingsLocked},  // another program's lock or lease
    {ENXIO, code::deviceUnavailable, Failure::SettingsOpen},
    {ENODEV, code::deviceUnavailable, Failure::SettingsOpen},
    {ENOMEDIUM, code::diskNotReady, Failure::SettingsOpen},
    {EMEDIUMTYPE, code::diskMediaError, Failure::SettingsOpen},
    {EIO, code::deviceIoError, Failure::SettingsOpen},
}};

const HostErrorCode* hostErrorEntry(int errorNumber) {
  for (const HostErrorCode& entry : hostErrorCodes) {
    if (entry.errorNumber == errorNumber) return &entry;
  }
  return nullptr;
}

// Plain POSIX calls rather than std::filesystem, which would bring the C++
// runtime's locale and stream code into the program.
std::string currentDirectory() {
  const std::unique_ptr<char, decltype(&std::free)> directory(::getcwd(nullptr, 0), &std::free);
  if (directory == nullptr) {
    throw FatalError(code::deviceUnavailable, Step::OpenSettings,
                     Cause(Failure::NoCurrentDirectory, "", systemText(errno)));
  }
  return directory.get();
}

std::string inDirectory(const std::string& directory, const std::string& name) {
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Files copied from an old disk carry upper-case names: when env.dat itself
// is absent, its one case variant stands in. Several variants leave no way
// to choose, so the file counts as missing.
struct ListingCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

std::optional<std::string> caseVariant(const std::string& directory) {
  const std::unique_ptr<DIR, ListingCloser> listing(::opendir(directory.c_str()));
  if (listing == nullptr) return std::nullopt;
  const Text wanted = toUpperAscii(settingsFileName);
  std::optional<std::string> found;
  int matches = 0;
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (toUpperAscii(entry->d_name) != wanted) continue;
    found = inDirectory(directory, entry->d_name);
    ++matches;
  }
  if (errno != 0 || matches != 1) return std::nullopt;
  return found;
}

[[noreturn]] void failOpen(int errorNumber, const std::string& directory) {
  const HostErrorCode* entry = hostErrorEntry(errorNumber);
  throw FatalError(entry ? entry->code : code::fileNotFound, Step::OpenSettings,
                   Cause(entry ? entry->failureAtOpen : Failure::SettingsOpen, directory, systemText(errorNumber)));
}

// Only a regular file (or a link to one) is read: a FIFO would hold the open
// until a writer comes, a device may never end (/dev/zero) or act on being
// opened. So the name is looked at before the open, and the open itself does
// not wait, in case the name has changed meanwhile.
void refuseUnlessRegular(const struct stat& status, const std::string& directory) {
  if (S_ISREG(status.st_mode)) return;
  if (S_ISDIR(status.st_mode)) failOpen(EISDIR, directory);
  throw FatalError(code::pathFileAccessError, Step::OpenSettings, Cause(Failure::SettingsNotAFile, directory));
}

// A file another program holds a lease on refuses an open that does not
// wait with EWOULDBLOCK: the sharing violation it is.
int openWithoutWaiting(const std::string& path) {
  for (;;) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
    signals::endIfTerminationRequested();
  }
}

int openSettingsDescriptor(const std::string& directory) {
  std::string path = inDirectory(directory, settingsFileName);
  struct stat status {};
  int looked = ::stat(path.c_str(), &status);
  if (looked != 0 && errno == ENOENT) {
    const std::optional<std::string> variant = caseVariant(directory);
    if (!variant) failOpen(ENOENT, directory);
    path = *variant;
    looked = ::stat(path.c_str(), &status);
  }
  if (looked != 0) failOpen(errno, directory);
  refuseUnlessRegular(status, directory);
  const int descriptor = openWithoutWaiting(path);
  if (descriptor < 0) failOpen(errno, directory);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    refuseUnlessRegular(status, directory);
  }
  return descriptor;
}

// Linux has no mandatory locks: another program's write lock on the file is
// refused as the lock violation it would be elsewhere.
std::optional<int> refusalOfOpened(int descriptor) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return EAGAIN;
  return std::nullopt;
}

}  // namespace

std::uint8_t errorCodeForHostError(int errorNumber, std::uint8_t otherwise) {
  const HostErrorCode* entry = hostErrorEntry(errorNumber);
  return entry ? entry->code : otherwise;
}

SettingsFile::SettingsFile() : directory_(currentDirectory()), descriptor_(openSettingsDescriptor(directory_)) {
  if (const std::optional<int> refusal = refusalOfOpened(descriptor_)) {
    ::close(descriptor_);
    failOpen(*refusal, directory_);
  }
}

FatalError SettingsFile::failure(int errorNumber, Step step, Failure failure) const {
  return FatalError(errorCodeForHostError(errorNumber, code::pathFileAccessError), step,
                    Cause(failure, directory_, systemText(errorNumber)));
}

SettingsFile::~SettingsFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t SettingsFile::read(std::span<std::uint8_t> into, Step step) {
  for (;;) {
    // A file of any length is read to its end, unless the program is to end.
    signals::endIfTerminationRequested();
    const ssize_t count = ::read(descriptor_, into.data(), into.size());
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) signals::endIfTerminationRequested();
    if (errno != EINTR) throw failure(errno, step, Failure::SettingsRead);
  }
}

void SettingsFile::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  // After EINTR Linux has released the descriptor; nothing was written, so
  // nothing is lost.
  if (::close(descriptor) != 0 && errno != EINTR) {
    throw failure(errno, Step::CloseSettings, Failure::SettingsClose);
  }
}

}  // namespace quimbrel
