#pragma once
// Standard input that is not the console: each byte is one keystroke.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/display.h"
#include "console/keyboard.h"

namespace quimbrel {

// Every byte, 0 included, is the character key with that code; the end of
// the input (or a read error) is nullopt, from then on. SIGINT from outside
// gives Key{Break}; termination throws QuietEnding.
class RedirectedKeyboard final : public Keyboard {
 public:
  RedirectedKeyboard(int inputFd, Display& display);

  std::optional<Key> waitKey() override;
  bool keyWaiting() override;
  void discardWaiting() override;
  bool isConsole() const override { return false; }
  std::span<const std::uint8_t> bytesAhead() const override {
    return std::span<const std::uint8_t>(buffer_).subspan(next_, filled_ - next_);
  }
  void takeBytesAhead(std::size_t count) override { next_ += count; }

 private:
  void refill();

  int inputFd_;
  Display& display_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace quimbrel
