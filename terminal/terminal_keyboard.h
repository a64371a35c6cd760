#pragma once
// The keyboard of the controlling terminal: its bytes decoded into PC
// keystrokes, with the waits that both keyboards share.

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "console/display.h"
#include "terminal/key_decoder.h"
#include "console/keyboard.h"

namespace quimbrel {

// Keys typed before the program took the terminal went through the input
// conversion it then had: an Enter may wait in its queue as a line feed.
// The first `bytes` bytes read are turned back to what was typed.
struct TypedAhead {
  std::size_t bytes = 0;
  bool lineFeedWasReturn = false;  // a carriage return was read as a line feed
  bool returnWasLineFeed = false;  // and a line feed as a carriage return
};

// The terminal must already be in raw mode, so that every control key
// arrives as its byte. A hang-up or read error of the terminal throws
// QuietEnding; SIGINT from outside gives Key{Break}.
class TerminalKeyboard final : public Keyboard {
 public:
  // The decoder knows the terminal's key strings; it may be shared with
  // whoever reads the terminal's replies after the keyboard.
  TerminalKeyboard(int ttyFd, Display& display, KeyDecoder& decoder, TypedAhead typedAhead = {});

  std::optional<Key> waitKey() override;
  bool keyWaiting() override;
  void discardWaiting() override;
  bool isConsole() const override { return true; }

 private:
  void readAvailable();
  std::vector<Key> decode(std::span<char> bytes);
  void keep(const std::vector<Key>& keys);

  int ttyFd_;
  Display& display_;
  KeyDecoder& decoder_;
  TypedAhead typedAhead_;
  std::deque<Key> waiting_;
};

// What ended a wait for input bytes.
enum class InputEvent { Readable, TimedOut, Interrupted };

// Waits without a time-out (or timeoutMilliseconds when not negative) until
// `fd` is readable or SIGINT arrived. Signals are acted on as they come:
// termination throws QuietEnding, the rest goes to display.handleSignals().
InputEvent awaitInput(int fd, int timeoutMilliseconds, Display& display);

// True when a read of `fd` would not block (bytes, end of input or error).
bool readableNow(int fd);

}  // namespace quimbrel
