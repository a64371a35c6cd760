// The Terminal on a real pseudo-terminal: its modes while it is in use and
// after, what it writes and when, what the environment changes, and the
// signals, which run in a child process so that the test process keeps its
// own signal handling.

#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "errors/abnormal_end.h"
#include "errors/signals.h"
#include "screen_checks.h"
#include "tests/support/scoped_variable.h"

namespace quimbrel::testing {
namespace {

class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int columns) : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    grantpt(master_);
    unlockpt(master_);
    name_ = ptsname(master_);
    resize(rows, columns);
    observer_ = openTerminalSide();
  }
  ~PseudoTerminal() {
    close(observer_);
    close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // A descriptor of the side a program uses, for a Terminal to own.
  int openTerminalSide() const { return open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); }

  void resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  int observer() const { return observer_; }

  // Keys typed in the modes the terminal has now, once its line discipline
  // has taken them all in: the echo of the last, a printable one, is back.
  void typeAndAwaitEcho(std::string_view keys) const {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
    std::string echo;
    pollfd readable{master_, POLLIN, 0};
    while (!echo.ends_with(keys.back()) && poll(&readable, 1, 5000) > 0) {
      char buffer[256];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      echo.append(buffer, static_cast<std::size_t>(count));
    }
  }
  void type(std::string_view keys) const {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  }

  termios modes() const {
    termios modes{};
    tcgetattr(observer_, &modes);
    return modes;
  }

  // Everything written to the terminal since the last drain: a marker sent
  // after it shows where it ends.
  std::string drain() const {
    static constexpr std::string_view marker = "<end of output>";
    if (write(observer_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size())) return "";
    std::string output;
    pollfd readable{master_, POLLIN, 0};
    while (!output.ends_with(marker) && poll(&readable, 1, 5000) > 0) {
      char buffer[4096];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      output.append(buffer, static_cast<std::size_t>(count));
    }
    if (output.ends_with(marker)) output.resize(output.size() - marker.size());
    return output;
  }

 private:
  int master_;
  int observer_ = -1;
  std::string name_;
};

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The usual setting of these tests: a known terminal type, UTF-8, colours.
struct UsualEnvironment {
  ScopedVariable term{"TERM", "xterm-256color"};
  ScopedVariable locale{"LC_ALL", "C.UTF-8"};
  ScopedVariable noColour{"NO_COLOR", nullptr};
};

// Runs `body` in a child process; its return value is the child's exit
// status. `whileRunning` gets the child's pid and acts on it until it ends.
int exitStatusOfChild(const std::function<int()>& body, const std::function<void(pid_t)>& whileRunning = {}) {
  const pid_t child = fork();
  if (child == 0) {
    // Nothing may leave the child but its exit status: an exception would
    // run the rest of the tests a second time in it.
    try {
      _exit(body());
    } catch (...) {
      _exit(99);
    }
  }
  if (whileRunning) whileRunning(child);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitUntilStopped(pid_t child) {
  int status = 0;
  return waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
}

TEST(Terminal, RawModeWhileInUseAndTheModesAsFoundAfterwards) {
  const UsualEnvironment environment;
  PseudoTerminal pty(25, 80);
  const termios found = pty.modes();
  TextConsole model;
  auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
  const termios raw = pty.modes();
  EXPECT_EQ(raw.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(raw.c_oflag, found.c_oflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // Nothing is written before the first frame, which asks for the cursor's style.
  EXPECT_EQ(pty.drain(), "");

  drawForm(model);
  terminal->present();
  VirtualScreen screen(25, 80);
  const std::string frame = pty.drain();
  EXPECT_TRUE(frame.starts_with(cursorStyleQuestion));
  screen.feed(frame);
  EXPECT_TRUE(showsModel(screen, model, 25, 80));
  EXPECT_GE(terminal->inputFd(), 0);

  terminal->giveBack();
  EXPECT_TRUE(sameModes(pty.modes(), found));
  screen.feed(pty.drain());
  EXPECT_TRUE(screen.cursorVisible());
  // Below the instruction line, the form's lowest.
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);

  // Given back: later frames, a second give-back and the end send nothing.
  model.writeText("late");
  terminal->present();
  terminal->giveBack();
  terminal.reset();
  EXPECT_EQ(pty.drain(), "");
  EXPECT_TRUE(sameModes(pty.modes(), found));
}

// Keys typed before the terminal was taken waited in its queue as its
// input conversion left them, and are read as they were typed; those typed
// afterwards arrive as they are.
TEST(Terminal, KeysTypedBeforeItIsTakenAreReadAsTyped) {
  struct Case {
    const char* name;
    tcflag_t conversion;
    std::string typed;
    std::string read;
  };
  const Case cases[] = {
      {"Enter read as a line feed", ICRNL, "one\rtwo", "one\rtwo"},
      {"Enter and Ctrl-J swapped", ICRNL | INLCR, "a\rb\nc", "a\rb\nc"},
      {"Enter dropped, for good", ICRNL | IGNCR, "a\rb", "ab"},
      {"nothing converted", 0, "a\rb\nc", "a\rb\nc"},
  };
  const UsualEnvironment environment;
  for (const Case& c : cases) {
    PseudoTerminal pty(25, 80);
    termios modes = pty.modes();
    modes.c_iflag = (modes.c_iflag & ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR)) | c.conversion;
    tcsetattr(pty.observer(), TCSANOW, &modes);
    pty.typeAndAwaitEcho(c.typed);
    TextConsole model;
    const auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
    TerminalKeyboard keyboard(terminal->inputFd(), *terminal, terminal->keyDecoder(), terminal->typedAhead());
    const std::string after = "\n\r?";
    pty.type(after);
    for (const char expected : c.read + after) {
      EXPECT_EQ(keyboard.waitKey(), characterKey(static_cast<std::uint8_t>(expected))) << c.name;
    }
  }
}

TEST(Terminal, ATerminalTooSmallForTheFormIsDrivenAsFortyColumns) {
  struct Case {
    int rows;
    int columns;
    bool stampBoxPlaced;
  };
  const UsualEnvironment environment;
  for (const Case& c : {Case{30, 100, true}, Case{24, 80, true}, Case{24, 79, false}, Case{23, 80, false}}) {
    PseudoTerminal pty(c.rows, c.columns);
    TextConsole model;
    const auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
    bool placed = true;
    try {
      model.placeCursor(6, 63, Step::PlaceStampBoxCursor);
    } catch (const FatalError& error) {
      placed = false;
      EXPECT_EQ(error.code, code::illegalFunctionCall);
    }
    EXPECT_EQ(placed, c.stampBoxPlaced) << c.rows << "x" << c.columns;
  }
}

TEST(Terminal, TheLocaleAndNoColorChooseTheGlyphsAndColours) {
  struct Case {
    const char* locale;
    const char* noColour;
    char32_t stampBoxTop;  // row 6, column 64
    ScreenCell body;       // row 10, column 3
  };
  const ScopedVariable term("TERM", "xterm-256color");
  const std::vector<Case> cases = {
      {"C.UTF-8", nullptr, U'\u2500', {U'\u2588', 7, 0, false, false}},
      {"C", nullptr, U'\u2500', {U' ', 0, 7, false, false}},
      {"C.UTF-8", "1", U'\u2500', {U'\u2588', -1, -1, false, false}},
  };
  for (const Case& c : cases) {
    const ScopedVariable locale("LC_ALL", c.locale);
    const ScopedVariable noColour("NO_COLOR", c.noColour);
    PseudoTerminal pty(25, 80);
    TextConsole model;
    auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
    drawForm(model);
    terminal->present();
    VirtualScreen screen(25, 80, {.utf8 = std::string_view(c.locale) != "C"});
    screen.feed(pty.drain());
    const ScreenCell body = screen.cell(10, 3);
    EXPECT_EQ(screen.cell(6, 64).glyph, c.stampBoxTop) << c.locale;
    EXPECT_EQ(body.glyph, c.body.glyph) << c.locale;
    EXPECT_EQ(body.foreground, c.body.foreground) << c.locale;
    EXPECT_EQ(body.background, c.body.background) << c.locale;
    EXPECT_EQ(screen.cell(6, 64).reverse, c.noColour != nullptr) << c.locale;
  }
}

TEST(Terminal, SetupFailuresNameTheProblemAndLeaveTheTerminalAlone) {
  struct Case {
    const char* term;
    const char* message;
  };
  const std::vector<Case> cases = {
      {nullptr, "quimbrel: TERM is not set"},
      {"dumb", "quimbrel: terminal type 'dumb' cannot place the cursor"},
  };
  for (const Case& c : cases) {
    const ScopedVariable term("TERM", c.term);
    PseudoTerminal pty(25, 80);
    const termios found = pty.modes();
    const int fd = pty.openTerminalSide();
    TextConsole model;
    try {
      Terminal::adopt(fd, model);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const TerminalSetupError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
    EXPECT_TRUE(sameModes(pty.modes(), found));
    EXPECT_EQ(pty.drain(), "");
  }
}

// A type without an entry is drawn by the built-in description, in UTF-8
// whatever the locale, and leaves its notice for the end with TERM shown
// as every outside text is; a type with one leaves none.
TEST(Terminal, ATypeWithoutAnEntryIsDrawnByTheBuiltInDescription) {
  const UsualEnvironment environment;
  const ScopedVariable locale("LC_ALL", "C");
  for (const char* term : {"x\x1b]0;PWN\ay", "xterm-256color"}) {
    const ScopedVariable type("TERM", term);
    PseudoTerminal pty(25, 80);
    TextConsole model;
    auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
    const bool builtIn = std::string_view(term) != "xterm-256color";
    EXPECT_EQ(terminal->notice(),
              builtIn ? "quimbrel: no terminfo entry for TERM 'x\\x1B]0;PWN\\x07y': drawn as a common terminal; to "
                        "install its description, run `infocmp -x > term.src` where the terminal runs, then "
                        "`tic -x term.src` here"
                      : "");
    drawForm(model);
    terminal->present();
    VirtualScreen screen(25, 80);
    screen.feed(pty.drain());
    const ScreenCell body = screen.cell(10, 3);
    EXPECT_EQ(screen.cell(6, 64).glyph, U'\u2500') << term;
    EXPECT_EQ(body.glyph, builtIn ? U'\u2588' : U' ') << term;
  }
}

TEST(Terminal, ADescriptorThatIsNoTerminalIsRefused) {
  const UsualEnvironment environment;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  TextConsole model;
  try {
    Terminal::adopt(pipeEnds[1], model);
    ADD_FAILURE() << "a pipe taken for a terminal";
  } catch (const TerminalSetupError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("quimbrel: cannot read the terminal modes: ", 0), 0u) << error.what();
  }
  close(pipeEnds[0]);
}

TEST(Terminal, TheControllingTerminalOrNone) {
  const UsualEnvironment environment;
  PseudoTerminal pty(25, 80);
  enum Failure { NoNewSession = 1, TerminalWhereThereIsNone, NotMadeControlling, NotOpened };
  const int status = exitStatusOfChild([&pty]() -> int {
    if (setsid() < 0) return NoNewSession;
    TextConsole model;
    if (Terminal::openControlling(model)) return TerminalWhereThereIsNone;
    const int side = pty.openTerminalSide();
    if (ioctl(side, TIOCSCTTY, 0) != 0) return NotMadeControlling;
    auto terminal = Terminal::openControlling(model);
    if (!terminal) return NotOpened;
    drawForm(model);
    terminal->present();
    return 0;
  });
  EXPECT_EQ(status, 0);
  VirtualScreen screen(25, 80);
  screen.feed(pty.drain());
  TextConsole model;
  drawForm(model);
  // Below the instruction line, the form's lowest, a clean line for the shell.
  EXPECT_TRUE(showsModelAboveACleanLine(screen, model, 23, 25, 80));
  EXPECT_TRUE(screen.cursorVisible()) << "given back at the end";
}

TEST(Terminal, AResizeRepaintsAtTheNewSize) {
  const UsualEnvironment environment;
  PseudoTerminal pty(25, 80);
  VirtualScreen screen(25, 80);
  // The child tells when it has drawn, the parent when it has resized.
  int drawn[2];
  int resized[2];
  ASSERT_EQ(pipe(drawn), 0);
  ASSERT_EQ(pipe(resized), 0);
  const int status = exitStatusOfChild(
      [&pty, &drawn, &resized] {
        signals::install();
        TextConsole model;
        auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
        drawForm(model);
        terminal->present();
        char byte = 0;
        if (write(drawn[1], &byte, 1) != 1 || read(resized[0], &byte, 1) != 1) return 1;
        raise(SIGWINCH);
        terminal->handleSignals();
        try {
          model.placeCursor(6, 63, Step::PlaceStampBoxCursor);
          return 2;  // a 40-column terminal has no column 63
        } catch (const FatalError&) {
        }
        terminal->present();
        return 0;
      },
      [&](pid_t) {
        char byte = 0;
        if (read(drawn[0], &byte, 1) != 1) return;
        screen.feed(pty.drain());
        pty.resize(24, 40);
        screen.resize(24, 40);
        [[maybe_unused]] const ssize_t written = write(resized[1], "", 1);
      });
  for (const int fd : {drawn[0], drawn[1], resized[0], resized[1]}) close(fd);
  EXPECT_EQ(status, 0);
  screen.feed(pty.drain());
  TextConsole model;
  drawForm(model);
  // The form as 40 columns show it, given back below its instruction line.
  EXPECT_TRUE(showsModelAboveACleanLine(screen, model, 23, 24, 40));
}

TEST(Terminal, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  const UsualEnvironment environment;
  PseudoTerminal pty(25, 80);
  const termios found = pty.modes();
  VirtualScreen screen(25, 80);
  TextConsole expected;
  drawForm(expected);
  expected.setCursorShape(CursorShape::Hidden);
  bool givenBackWhileStopped = false;
  bool cursorShownWhileStopped = false;
  bool rawAgain = false;
  const int status = exitStatusOfChild(
      [&pty] {
        signals::install();
        TextConsole model;
        auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
        drawForm(model);
        model.setCursorShape(CursorShape::Hidden);
        terminal->present();
        raise(SIGTSTP);
        terminal->handleSignals();  // stopped in here until continued
        terminal->present();
        raise(SIGSTOP);  // for the parent to look at the terminal taken again
        return 0;
      },
      [&](pid_t child) {
        if (!waitUntilStopped(child)) return;
        givenBackWhileStopped = sameModes(pty.modes(), found);
        screen.feed(pty.drain());
        cursorShownWhileStopped = screen.cursorVisible();
        screen.feed("\x1b[2J\x1b[Hthe shell was here");
        kill(child, SIGCONT);
        if (!waitUntilStopped(child)) return;
        rawAgain = (pty.modes().c_lflag & ICANON) == 0;
        screen.feed(pty.drain());
        EXPECT_TRUE(showsModel(screen, expected, 25, 80));
        EXPECT_FALSE(screen.cursorVisible());
        kill(child, SIGCONT);
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(givenBackWhileStopped);
  EXPECT_TRUE(cursorShownWhileStopped);
  EXPECT_TRUE(rawAgain);
  screen.feed(pty.drain());
  EXPECT_TRUE(screen.cursorVisible()) << "given back at the end";
  EXPECT_TRUE(sameModes(pty.modes(), found));
}

TEST(Terminal, AfterAStopFromOutsideTheContinueTakesTheTerminalAgain) {
  // SIGSTOP cannot be caught: the shell gets the terminal in raw mode, sets
  // its own modes and draws; only the SIGCONT tells.
  const UsualEnvironment environment;
  PseudoTerminal pty(25, 80);
  const termios found = pty.modes();
  VirtualScreen screen(25, 80);
  TextConsole expected;
  drawForm(expected);
  int drawn[2];
  ASSERT_EQ(pipe(drawn), 0);
  bool rawAgain = false;
  const int status = exitStatusOfChild(
      [&pty, &drawn] {
        signals::install();
        TextConsole model;
        auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
        drawForm(model);
        terminal->present();
        char byte = 0;
        if (write(drawn[1], &byte, 1) != 1) return 1;
        // Waiting as the keyboard does, until a signal arrives.
        pollfd wake{signals::wakeFd(), POLLIN, 0};
        while (poll(&wake, 1, -1) != 1) {
        }
        terminal->handleSignals();
        terminal->present();
        raise(SIGSTOP);  // for the parent to look at the terminal taken again
        return 0;
      },
      [&](pid_t child) {
        char byte = 0;
        if (read(drawn[0], &byte, 1) != 1) return;
        kill(child, SIGSTOP);
        if (!waitUntilStopped(child)) return;
        screen.feed(pty.drain());
        tcsetattr(pty.observer(), TCSANOW, &found);
        screen.feed("\x1b[2J\x1b[Hthe shell was here");
        kill(child, SIGCONT);
        if (!waitUntilStopped(child)) return;
        rawAgain = (pty.modes().c_lflag & ICANON) == 0;
        screen.feed(pty.drain());
        kill(child, SIGCONT);
      });
  for (const int fd : drawn) close(fd);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(rawAgain);
  EXPECT_TRUE(showsModel(screen, expected, 25, 80));
}

// The ways a program can end without its owners running: each leaves the
// terminal in its modes as found, the pen reset and the cursor visible in
// its normal shape, and ends as it would have without the handlers.
struct AbnormalEndCase {
  const char* name;
  void (*fail)();
  int signal;             // the signal the child ends by
  const char* errorLine;  // on standard error, nullptr for none
};

[[noreturn]] void throwUnexpected() { throw std::logic_error("a state nobody expected"); }

// A real failed allocation where the build can show one; a sanitizer's
// allocator ends the program itself instead of failing the allocation.
void allocateTooMuch() {
#if defined(__SANITIZE_ADDRESS__)
  throw std::bad_alloc();
#else
  const std::vector<char> tooLarge(std::size_t{1} << 46);
  if (tooLarge.empty()) std::abort();
#endif
}

// An exception that leaves a function that must not throw ends in
// std::terminate, with no destructor run on the way.
void escapeUnwinding(void (*thrower)()) noexcept { thrower(); }

const AbnormalEndCase abnormalEndCases[] = {
    {"an uncaught exception", [] { escapeUnwinding(throwUnexpected); }, SIGABRT,
     "quimbrel: ended abnormally: a state nobody expected\n"},
    {"a failed allocation", [] { escapeUnwinding(allocateTooMuch); }, SIGABRT,
     "quimbrel: ended abnormally: out of memory\n"},
    {"a crash", [] { raise(SIGSEGV); }, SIGSEGV, nullptr},
    {"an abort", [] { std::abort(); }, SIGABRT, nullptr},
};

std::string readAvailable(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(count));
  return text;
}

TEST(Terminal, AnAbnormalEndStillGivesTheTerminalBack) {
  const UsualEnvironment environment;
  for (const AbnormalEndCase& c : abnormalEndCases) {
    PseudoTerminal pty(25, 80);
    const termios found = pty.modes();
    int errorPipe[2];
    ASSERT_EQ(pipe2(errorPipe, O_NONBLOCK), 0);
    const int status = exitStatusOfChild([&pty, &c, &errorPipe] {
      dup2(errorPipe[1], STDERR_FILENO);
      abnormal_end::install();
      TextConsole model;
      auto terminal = Terminal::adopt(pty.openTerminalSide(), model);
      drawForm(model);
      model.setCursorShape(CursorShape::Underline);
      terminal->present();
      model.setCursorShape(CursorShape::Hidden);
      terminal->present();
      c.fail();
      return 0;
    });
    close(errorPipe[1]);
    const std::string errorText = readAvailable(errorPipe[0]);
    close(errorPipe[0]);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports a crash and exits by itself.
    EXPECT_NE(status, 0) << c.name;
#else
    EXPECT_EQ(status, 128 + c.signal) << c.name;
#endif
    EXPECT_TRUE(sameModes(pty.modes(), found)) << c.name;
    VirtualScreen screen(25, 80);
    screen.feed(pty.drain());
    EXPECT_TRUE(screen.cursorVisible()) << c.name;
    EXPECT_EQ(screen.cursorShape(), ShownCursor::Block) << c.name;
    EXPECT_EQ(screen.cursorColumn(), 1) << c.name;
    const int row = screen.cursorRow();
    screen.feed("x");
    EXPECT_EQ(screen.cell(row, 1).foreground, -1) << c.name;
    EXPECT_EQ(screen.cell(row, 1).background, -1) << c.name;
    if (c.errorLine) {
      EXPECT_EQ(errorText, c.errorLine) << c.name;
    }
  }
}

}  // namespace
}  // namespace quimbrel::testing
