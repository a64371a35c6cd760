#include "tests/addresses/batch_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quimbrel::addresses::testing {

std::string addressFile(std::string_view name) {
  const std::string path = std::string(QUIMBREL_ADDRESS_FILES) + "/" + std::string(name);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::string typedLines(std::initializer_list<std::string_view> lines) {
  std::string keys;
  std::size_t count = 0;
  for (const std::string_view line : lines) {
    keys += std::string(line) + "\r";
    ++count;
  }
  for (; count < 5; ++count) keys += "\r";
  return keys;
}

std::string prefixed(const std::string& messages, const std::string& fileName) {
  std::string result;
  for (std::size_t start = 0; start < messages.size();) {
    const std::size_t end = messages.find('\n', start);
    result += "quimbrel-addresses: " + fileName + ": " + messages.substr(start, end + 1 - start);
    start = end + 1;
  }
  return result;
}

BatchResult runWhole(std::string_view fileName, std::string_view text, const BatchOptions& options) {
  const BatchResult whole = runBatch(fileName, text, options);
  const BatchResult bytewise = runBatch(fileName, text, options, 1);
  EXPECT_EQ(bytewise.status, whole.status) << "read a byte at a time";
  EXPECT_EQ(bytewise.output, whole.output) << "read a byte at a time";
  EXPECT_EQ(bytewise.messages, whole.messages) << "read a byte at a time";
  return whole;
}

void expectOutcome(const BatchCase& c, std::string_view fileName) {
  const BatchResult result = runWhole(fileName, c.text, c.options);
  EXPECT_EQ(result.messages, prefixed(c.messages, std::string(fileName)));
  const bool refused = c.messages.find("nothing written") != std::string::npos;
  EXPECT_EQ(result.status, refused ? 1 : 0);
  EXPECT_EQ(result.output, refused ? "" : c.keys);
}

}  // namespace quimbrel::addresses::testing
