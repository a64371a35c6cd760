#include "terminal/redirected_keyboard.h"

#include <cerrno>

#include <unistd.h>

#include "terminal/terminal_keyboard.h"

namespace quimbrel {

RedirectedKeyboard::RedirectedKeyboard(int inputFd, Display& display) : inputFd_(inputFd), display_(display) {}

std::optional<Key> RedirectedKeyboard::waitKey() {
  while (next_ == filled_) {
    if (ended_) return std::nullopt;
    display_.present();
    if (awaitInput(inputFd_, -1, display_) == InputEvent::Interrupted) return namedKey(KeyId::Break);
    refill();
  }
  return characterKey(buffer_[next_++]);
}

bool RedirectedKeyboard::keyWaiting() {
  if (next_ == filled_ && !ended_ && readableNow(inputFd_)) refill();
  return next_ < filled_;
}

// The bytes of a file or pipe are the input itself, not keys typed ahead
// by mistake: throwing them away would lose what comes after.
void RedirectedKeyboard::discardWaiting() {}

void RedirectedKeyboard::refill() {
  const ssize_t count = read(inputFd_, buffer_.data(), buffer_.size());
  if (count > 0) {
    next_ = 0;
    filled_ = static_cast<std::size_t>(count);
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // Input that cannot be read any further has ended, as at its end.
  ended_ = true;
}

}  // namespace quimbrel
