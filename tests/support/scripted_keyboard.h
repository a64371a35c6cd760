#pragma once
// Keys for in-process tests: a list of keystrokes, handed out in order.
// Keys queued with typeAhead() count as already waiting while the one
// before them is read, as a paste or fast typing would.

#include <deque>
#include <optional>
#include <string_view>

#include "console/keyboard.h"

namespace quimbrel::testing {

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(bool console = true) : console_(console) {}

  // Each key arrives after the previous one has been dealt with.
  ScriptedKeyboard& type(Key key) {
    keys_.push_back({key, false});
    return *this;
  }
  ScriptedKeyboard& type(std::string_view characters) {
    for (char c : characters) type(characterKey(static_cast<std::uint8_t>(c)));
    return *this;
  }
  // The characters arrive together: each one is waiting while the one
  // before it is read.
  ScriptedKeyboard& typeAhead(std::string_view characters) {
    for (char c : characters) keys_.push_back({characterKey(static_cast<std::uint8_t>(c)), true});
    return *this;
  }

  std::optional<Key> waitKey() override {
    ++waits_;
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  bool keyWaiting() override { return !keys_.empty() && keys_.front().waiting; }
  void discardWaiting() override {
    while (keyWaiting()) keys_.pop_front();
  }
  bool isConsole() const override { return console_; }

  std::size_t keysLeft() const { return keys_.size(); }
  int waits() const { return waits_; }

 private:
  struct Scripted {
    Key key;
    bool waiting;
  };
  std::deque<Scripted> keys_;
  bool console_;
  int waits_ = 0;
};

}  // namespace quimbrel::testing
