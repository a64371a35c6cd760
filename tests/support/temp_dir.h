/*
 * Ties a directory's life to an object; copying is barred, since two objects would then remove the
 * same path.
 */
#pragma once
// A fresh directory for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quimbrel::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quimbrel-printer-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, hence the writable string.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // With an error_code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quimbrel::testing
