#include "terminal/terminal_keyboard.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "errors/endings.h"
#include "errors/signals.h"

namespace quimbrel {
namespace {

// The wake descriptor is readable once a signal has been recorded. A
// repaint after a resize or a continue is shown at once, not at the next key.
bool actOnSignals(Display& display) {
  signals::drainWake();
  signals::endIfTerminationRequested();
  display.handleSignals();
  display.present();
  return signals::takeInterrupt();
}

constexpr short readyEvents = POLLIN | POLLHUP | POLLERR | POLLNVAL;

}  // namespace

InputEvent awaitInput(int fd, int timeoutMilliseconds, Display& display) {
  for (;;) {
    std::array<pollfd, 2> watched = {pollfd{fd, POLLIN, 0}, pollfd{signals::wakeFd(), POLLIN, 0}};
    const int ready = poll(watched.data(), watched.size(), timeoutMilliseconds);
    if (ready < 0) {
      // The signal handler has written to the wake descriptor: the next
      // poll sees it.
      if (errno == EINTR || errno == EAGAIN) continue;
      throw QuietEnding{};
    }
    if (ready == 0) return InputEvent::TimedOut;
    if ((watched[1].revents & POLLIN) && actOnSignals(display)) return InputEvent::Interrupted;
    if (watched[0].revents & readyEvents) return InputEvent::Readable;
  }
}

bool readableNow(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) > 0 && (watched.revents & readyEvents);
}

TerminalKeyboard::TerminalKeyboard(int ttyFd, Display& display, KeyDecoder& decoder, TypedAhead typedAhead)
    : ttyFd_(ttyFd), display_(display), decoder_(decoder), typedAhead_(typedAhead) {}

std::optional<Key> TerminalKeyboard::waitKey() {
  while (waiting_.empty()) {
    display_.present();
    // A held Esc may be the start of a sequence: wait a moment for the rest.
    const int timeout = decoder_.holdsPartial() ? decoder_.partialWaitMilliseconds() : -1;
    switch (awaitInput(ttyFd_, timeout, display_)) {
      case InputEvent::Readable: readAvailable(); break;
      case InputEvent::TimedOut: keep(decoder_.finish()); break;
      case InputEvent::Interrupted: return namedKey(KeyId::Break);
    }
  }
  const Key key = waiting_.front();
  waiting_.pop_front();
  return key;
}

bool TerminalKeyboard::keyWaiting() {
  if (waiting_.empty() && readableNow(ttyFd_)) readAvailable();
  return !waiting_.empty();
}

// A Ctrl-Break from outside that has not been taken yet is one of the keys
// typed so far. What has come is decoded first, so that a terminal's answer
// among the keys is still taken.
void TerminalKeyboard::discardWaiting() {
  signals::takeInterrupt();
  std::array<char, 4096> bytes;
  while (readableNow(ttyFd_)) {
    const ssize_t count = read(ttyFd_, bytes.data(), bytes.size());
    if (count <= 0) break;
    decode(std::span(bytes.data(), static_cast<std::size_t>(count)));
  }
  waiting_.clear();
  tcflush(ttyFd_, TCIFLUSH);
  typedAhead_.bytes = 0;
  decoder_.discard();
}

void TerminalKeyboard::readAvailable() {
  std::array<char, 4096> bytes;
  const ssize_t count = read(ttyFd_, bytes.data(), bytes.size());
  if (count > 0) {
    keep(decode(std::span(bytes.data(), static_cast<std::size_t>(count))));
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file or EIO: the terminal has gone away.
  throw QuietEnding{};
}

std::vector<Key> TerminalKeyboard::decode(std::span<char> bytes) {
  const std::size_t converted = std::min(typedAhead_.bytes, bytes.size());
  for (char& byte : bytes.first(converted)) {
    if (byte == '\n' && typedAhead_.lineFeedWasReturn) {
      byte = '\r';
    } else if (byte == '\r' && typedAhead_.returnWasLineFeed) {
      byte = '\n';
    }
  }
  typedAhead_.bytes -= converted;
  return decoder_.decode(std::string_view(bytes.data(), bytes.size()));
}

void TerminalKeyboard::keep(const std::vector<Key>& keys) { waiting_.insert(waiting_.end(), keys.begin(), keys.end()); }

}  // namespace quimbrel
