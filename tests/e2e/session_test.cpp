#include "session_test.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace quimbrel::e2e {

void SessionTest::writeFile(const std::string& name, std::string_view bytes) const {
  quimbrel::testing::writeFile(directory_ / name, bytes);
}

// A file the test expects to be there: its absence is a failure of its own.
std::string SessionTest::readFile(const std::string& name) const {
  if (!std::filesystem::exists(directory_ / name)) throw std::runtime_error("no file " + (directory_ / name).string());
  return quimbrel::testing::readFile(directory_ / name);
}

std::filesystem::path SessionTest::programPath() {
  const char* binaryDirectory = std::getenv("QUIMBREL_BINARY_DIR");
  const std::filesystem::path directory =
      binaryDirectory != nullptr && *binaryDirectory != '\0' ? binaryDirectory : "build";
  return std::filesystem::absolute(directory / "quimbrel");
}

LaunchOptions SessionTest::programOptions() const {
  const std::filesystem::path program = programPath();
  if (!std::filesystem::exists(program)) throw std::runtime_error("the program is not built: " + program.string());
  return commandOptions({program.string()});
}

LaunchOptions SessionTest::commandOptions(std::vector<std::string> command) const {
  LaunchOptions options;
  options.command = std::move(command);
  options.workingDirectory = directory_;
  return options;
}

PtySession& SessionTest::launch(const LaunchOptions& options) {
  session_.reset();
  session_ = std::make_unique<PtySession>(options);
  return *session_;
}

PtySession& SessionTest::session() {
  if (!session_) throw std::logic_error("no session launched");
  return *session_;
}

}  // namespace quimbrel::e2e
