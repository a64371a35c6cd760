#pragma once
// Terminal strings that take a count (cells, rows, a colour), filled in for
// each count on first use and kept.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/text_console.h"

namespace quimbrel {

class ByCount {
 public:
  explicit ByCount(std::function<std::string(int)> make) : make_(std::move(make)) {}
  // Empty where the terminal has no such string.
  const std::string& operator()(int count);

 private:
  std::function<std::string(int)> make_;
  // Where the string of each count up to the model's width is in `made_`,
  // from 1 (0: not made yet): a frame asks for a few counts of each.
  std::array<std::uint8_t, screenColumns + 1> slots_{};
  std::vector<std::string> made_;
  std::string other_;  // the last count beyond the model's width
};

// These refer to the capability strings rather than copy them: whoever
// holds both is never copied.

// A string with a count (a count of 1 left to its default where it may), or
// the one-cell form repeated, whichever is shorter.
std::function<std::string(int)> countedString(const std::string& withCount, const std::string* once = nullptr);
// A string with one parameter.
std::function<std::string(int)> filledIn(const std::string& capability);

}  // namespace quimbrel
