#pragma once
// The fixture of every end-to-end test: a fresh working directory of its
// own (removed afterwards) and at most one program session in it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/pty_session.h"

namespace quimbrel::e2e {

// The harness of tests/support/ (the pseudo-terminal, the emulator's
// screen) by its own names.
using namespace testing;

class SessionTest : public ::testing::Test {
 protected:
  const std::filesystem::path& directory() const { return directory_; }
  void writeFile(const std::string& name, std::string_view bytes) const;
  std::string readFile(const std::string& name) const;

  // The program under test: $QUIMBREL_BINARY_DIR/quimbrel, else build/quimbrel.
  static std::filesystem::path programPath();
  // The program in this directory in an 80x25 terminal.
  LaunchOptions programOptions() const;
  // Any command in this directory, in the same terminal.
  LaunchOptions commandOptions(std::vector<std::string> command) const;

  PtySession& launch(const LaunchOptions& options);
  PtySession& session();

 private:
  // Removed after the program has gone (members end in reverse order): it
  // may still have the directory as its own.
  quimbrel::testing::TempDir temp_{"quimbrel-e2e"};
  std::filesystem::path directory_{temp_.path()};
  std::unique_ptr<PtySession> session_;
};

}  // namespace quimbrel::e2e
