#include "session_test.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace quimbrel::e2e {
namespace {

std::filesystem::path makeTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quimbrel-e2e-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return name.data();
}

}  // namespace

SessionTest::SessionTest() : directory_(makeTemporaryDirectory()) {}

SessionTest::~SessionTest() {
  // The program goes first: it may still have the directory as its own.
  session_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void SessionTest::writeFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(directory_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + (directory_ / name).string());
}

std::string SessionTest::readFile(const std::string& name) const {
  std::ifstream file(directory_ / name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + (directory_ / name).string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
