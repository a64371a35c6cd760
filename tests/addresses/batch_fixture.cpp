#include "tests/addresses/batch_fixture.h"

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

}  // namespace quimbrel::addresses::testing
