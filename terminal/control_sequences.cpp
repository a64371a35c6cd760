#include "terminal/control_sequences.h"

namespace quimbrel {
namespace {

constexpr std::string_view introducer = "\x1b[";

// The length of the SGR at the start of `bytes`, 0 if none starts there.
std::size_t sgrLength(std::string_view bytes) {
  if (!bytes.starts_with(introducer)) return 0;
  for (std::size_t at = introducer.size(); at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == 'm') return at + 1;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return 0;
}

std::string_view parametersOf(std::string_view sgr) {
  sgr.remove_prefix(introducer.size());
  sgr.remove_suffix(1);
  return sgr.empty() ? std::string_view("0") : sgr;
}

}  // namespace

std::string joinedSgrs(std::string_view bytes) {
  std::string joined;
  while (!bytes.empty()) {
    std::size_t length = sgrLength(bytes);
    if (length == 0) {
      joined += bytes.front();
      bytes.remove_prefix(1);
      continue;
    }
    std::string_view first = bytes.substr(0, length);
    bytes.remove_prefix(length);
    std::string parameters(first == "\x1b[m" && sgrLength(bytes) == 0 ? "" : parametersOf(first));
    for (; (length = sgrLength(bytes)) != 0; bytes.remove_prefix(length)) {
      parameters += ';';
      parameters += parametersOf(bytes.substr(0, length));
    }
    joined += introducer;
    joined += parameters;
    joined += 'm';
  }
  return joined;
}

std::string withDefaultCount(std::string bytes) {
  constexpr std::string_view countOfOne = "\x1b[1";
  constexpr std::string_view finals = "ABCD@PX";
  if (bytes.size() == countOfOne.size() + 1 && bytes.starts_with(countOfOne) &&
      finals.find(bytes.back()) != std::string_view::npos) {
    bytes.erase(countOfOne.size() - 1, 1);
  }
  return bytes;
}

}  // namespace quimbrel
