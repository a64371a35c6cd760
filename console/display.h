#pragma once
// Where the console model is shown. The keyboards call present() before
// every wait, so the terminal is brought up to date exactly when the user
// can look at it, and handleSignals() when a wait was cut short by a signal.

namespace quimbrel {

class Display {
 public:
  virtual ~Display() = default;
  virtual void present() = 0;
  // Acts on a pending resize, stop or continue (repaint, give the terminal
  // back while stopped, raw mode again after).
  virtual void handleSignals() = 0;
};

// No terminal: the model runs on, unseen.
class HeadlessDisplay final : public Display {
 public:
  void present() override {}
  void handleSignals() override {}
};

}  // namespace quimbrel
