#include "terminal/terminfo_entry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quimbrel {
namespace {

constexpr int legacyMagic = 0432;  // numbers of two bytes
constexpr int wideMagic = 01036;   // numbers of four bytes
constexpr std::size_t largestEntry = 32768;

// The system's folders, as the terminfo library of this system has them.
constexpr const char* systemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

}  // namespace

// Reads the little-endian values of a compiled entry, refusing to run
// past its end.
struct TerminfoEntry::Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool failed = false;

  bool has(std::size_t count) {
    failed = failed || count > bytes.size() - std::min(at, bytes.size());
    return !failed;
  }
  int shortValue() {
    if (!has(2)) return 0;
    const auto low = static_cast<std::uint8_t>(bytes[at]);
    const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
    at += 2;
    return static_cast<std::int16_t>(low | high << 8);
  }
  int wideValue() {
    if (!has(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    at += 4;
    return static_cast<std::int32_t>(value);
  }
  void skip(std::size_t count) {
    if (has(count)) at += count;
  }
  void alignToEven() {
    if (at % 2 != 0) skip(1);
  }
};

namespace {

// Only a regular file is an entry; the open must not wait for a FIFO's
// writer or a device, so it does not block, and what it opened is looked
// at before anything is read.
std::optional<std::string> fileContents(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> bytes;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= static_cast<off_t>(largestEntry)) {
    bytes.emplace(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t length = 0;
    while (length < bytes->size()) {
      const ssize_t count = read(fd, bytes->data() + length, bytes->size() - length);
      if (count <= 0) break;
      length += static_cast<std::size_t>(count);
    }
    bytes->resize(length);
  }
  close(fd);
  return bytes;
}

// The entry's file in one folder: under its first letter, or under that
// letter's two hex digits, as case-blind file systems keep them.
std::optional<TerminfoEntry> entryIn(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::nullopt;
  static constexpr char hex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name[0]);
  const std::string hexFolder{hex[first >> 4], hex[first & 15]};
  for (const std::string& letter : {std::string(1, name[0]), hexFolder}) {
    if (std::optional<std::string> bytes = fileContents(folder + "/" + letter + "/" + std::string(name))) {
      return TerminfoEntry::parse(std::move(*bytes));
    }
  }
  return std::nullopt;
}

// Variables a program running with others' rights must not follow.
const char* trustedVariable(const char* name) { return secure_getenv(name); }

std::vector<std::string> searchedFolders() {
  std::vector<std::string> folders;
  if (const char* own = trustedVariable("TERMINFO"); own != nullptr && *own != '\0') folders.emplace_back(own);
  if (const char* home = trustedVariable("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = trustedVariable("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    std::string_view rest = list;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      folders.emplace_back(folder.empty() ? systemFolders[2] : folder);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* folder : systemFolders) folders.emplace_back(folder);
  return folders;
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::load(std::string_view name) {
  // A name that is a path, or none, names no entry.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const std::string& folder : searchedFolders()) {
    if (std::optional<TerminfoEntry> entry = entryIn(folder, name)) return entry;
  }
  return std::nullopt;
}

std::optional<TerminfoEntry> TerminfoEntry::parse(std::string bytes) {
  TerminfoEntry entry;
  entry.bytes_ = std::move(bytes);
  TerminfoEntry::Reader r{entry.bytes_};
  const int magic = r.shortValue();
  if (magic != legacyMagic && magic != wideMagic) return std::nullopt;
  entry.wide_ = magic == wideMagic;
  const int nameSize = r.shortValue();
  entry.flagCount_ = r.shortValue();
  entry.numberCount_ = r.shortValue();
  entry.strings_.count = r.shortValue();
  const int tableSize = r.shortValue();
  if (nameSize < 0 || entry.flagCount_ < 0 || entry.numberCount_ < 0 || entry.strings_.count < 0 || tableSize < 0) {
    return std::nullopt;
  }
  r.skip(static_cast<std::size_t>(nameSize));
  entry.flags_ = r.at;
  r.skip(static_cast<std::size_t>(entry.flagCount_));
  r.alignToEven();
  entry.numbers_ = r.at;
  r.skip(static_cast<std::size_t>(entry.numberCount_) * (entry.wide_ ? 4 : 2));
  entry.strings_.offsets = r.at;
  r.skip(static_cast<std::size_t>(entry.strings_.count) * 2);
  entry.strings_.table = r.at;
  entry.strings_.size = static_cast<std::size_t>(tableSize);
  r.skip(entry.strings_.size);
  if (r.failed) return std::nullopt;
  entry.readExtended(r);
  return entry;
}

// The extended part, where there is one: counts, then flags and numbers
// (not used), the offsets of the strings' values and of every name, then
// the table, the values first and the names after them.
void TerminfoEntry::readExtended(Reader& r) {
  r.alignToEven();
  if (r.at >= bytes_.size()) return;
  const int flagCount = r.shortValue(), numberCount = r.shortValue(), stringCount = r.shortValue();
  r.shortValue();  // the number of strings in the table
  const int tableSize = r.shortValue();
  if (r.failed || flagCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0) return;
  r.skip(static_cast<std::size_t>(flagCount));
  r.alignToEven();
  r.skip(static_cast<std::size_t>(numberCount) * (wide_ ? 4 : 2));
  const std::size_t valueOffsets = r.at;
  r.skip(static_cast<std::size_t>(stringCount) * 2);
  const std::size_t nameOffsets = r.at + static_cast<std::size_t>(flagCount + numberCount) * 2;
  r.skip(static_cast<std::size_t>(flagCount + numberCount + stringCount) * 2);
  const std::size_t table = r.at;
  r.skip(static_cast<std::size_t>(tableSize));
  if (r.failed) return;
  extendedValues_ = {valueOffsets, stringCount, table, static_cast<std::size_t>(tableSize)};
  for (int i = 0; i < stringCount; ++i) {
    const std::string_view value = stringOf(extendedValues_, i);
    if (!value.empty()) {
      extendedNamesStart_ = std::max(
          extendedNamesStart_, static_cast<std::size_t>(value.data() + value.size() + 1 - (bytes_.data() + table)));
    }
  }
  extendedNames_ = {nameOffsets, stringCount, table, static_cast<std::size_t>(tableSize)};
}

// String `which` of a table, empty for a negative offset (absent,
// cancelled) or one whose string does not end within the table; names are
// counted from `namesStart` in it.
std::string_view TerminfoEntry::stringOf(const Strings& strings, int which, std::size_t namesStart) const {
  if (which < 0 || which >= strings.count) return {};
  Reader r{bytes_, strings.offsets + static_cast<std::size_t>(which) * 2};
  const int offset = r.shortValue();
  if (offset < 0 || namesStart + static_cast<std::size_t>(offset) >= strings.size) return {};
  const char* start = bytes_.data() + strings.table + namesStart + static_cast<std::size_t>(offset);
  const std::size_t room = strings.size - namesStart - static_cast<std::size_t>(offset);
  const void* end = std::memchr(start, '\0', room);
  return end != nullptr ? std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start))
                        : std::string_view();
}

bool TerminfoEntry::flag(terminfo::Flag which) const {
  return which < flagCount_ && bytes_[flags_ + static_cast<std::size_t>(which)] == 1;
}

int TerminfoEntry::number(terminfo::Number which) const {
  if (which >= numberCount_) return -1;
  Reader r{bytes_, numbers_ + static_cast<std::size_t>(which) * (wide_ ? 4 : 2)};
  const int value = wide_ ? r.wideValue() : r.shortValue();
  return value < 0 ? -1 : value;
}

std::string_view TerminfoEntry::string(int which) const { return stringOf(strings_, which); }

std::string_view TerminfoEntry::extendedString(std::string_view name) const {
  for (int i = 0; i < extendedNames_.count; ++i) {
    if (stringOf(extendedNames_, i, extendedNamesStart_) == name) return stringOf(extendedValues_, i);
  }
  return {};
}

}  // namespace quimbrel
