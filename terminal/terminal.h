#pragma once
// The controlling terminal: set up through terminfo, put in raw mode, drawn
// by frame diffs of the console model, and given back exactly as found.

#include <memory>
#include <stdexcept>
#include <string>

#include "console/display.h"
#include "terminal/frame_renderer.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_keyboard.h"
#include "console/text_console.h"

struct termios;

namespace quimbrel {

// The terminal cannot be used (TERM unset, termios refused);
// what() is one line naming the problem.
struct TerminalSetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal final : public Display {
 public:
  // The controlling terminal, or else the terminal of standard input or
  // output; nullptr when there is none.
  static std::unique_ptr<Terminal> openControlling(TextConsole& model);
  // The same on a terminal already open, which the Terminal then owns and
  // closes (a pseudo-terminal, for instance). On failure it is closed and
  // its modes are as they were.
  static std::unique_ptr<Terminal> adopt(int fd, TextConsole& model);
  ~Terminal() override;  // giveBack()

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int inputFd() const;
  // The decoder of the terminal's keys and replies, for its keyboard.
  KeyDecoder& keyDecoder() { return decoder_; }
  // What was typed before the terminal was taken, for its keyboard.
  TypedAhead typedAhead() const { return typedAhead_; }
  // One write of the frame (the first one with the question for the
  // cursor's shape); nothing once given back.
  void present() override;
  void handleSignals() override;
  // Termios as found, pen reset, cursor visible in the shape the terminal
  // said it had at the start (else its normal shape), the cursor left as
  // `left` says. Safe to call twice.
  void giveBack(CursorLeft left = CursorLeft::OnCleanLine);
  // The line for standard error once the program has ended, where TERM
  // had no entry and the built-in description drew instead; else empty.
  const std::string& notice() const { return notice_; }

 private:
  Terminal(int fd, TextConsole& model, const termios& found, TerminalCapabilities capabilities,
           std::vector<KeyString> keys);

  void askCursorStyle();
  void awaitCursorStyleAnswer();
  bool enterRawMode();
  void restoreFoundModes();
  void stopUntilContinued();
  void takeNewSize();
  void writeAll(const std::string& bytes) const;

  int fd_;
  TextConsole& model_;
  std::unique_ptr<termios> found_;
  FrameRenderer renderer_;
  KeyDecoder decoder_;
  TypedAhead typedAhead_;
  bool givenBack_ = false;
  bool cursorStyleDue_ = false;  // to be asked with the first frame
  bool cursorStyleAsked_ = false;
  int abnormalEndRegistration_ = -1;
  std::string notice_;
};

}  // namespace quimbrel
