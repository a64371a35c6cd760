#include "terminal/terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "errors/abnormal_end.h"
#include "errors/cause.h"
#include "errors/signals.h"
#include "terminal/builtin_description.h"
#include "terminal/locale_encoding.h"

namespace quimbrel {
namespace {

TerminalSetupError setupError(const std::string& problem) { return TerminalSetupError("quimbrel: " + problem); }

TerminalSetupError setupError(const std::string& problem, int error) {
  return setupError(problem + ": " + std::strerror(error));
}

// Closes a descriptor unless a Terminal has taken it over.
struct DescriptorGuard {
  int fd;
  bool released = false;
  ~DescriptorGuard() {
    if (!released) close(fd);
  }
};

bool noColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

struct Description {
  TerminalCapabilities capabilities;
  std::string notice;  // for the end, where the description is the built-in one
};

// TERM comes from outside, and is shown as every outside text is.
Description descriptionOf(std::vector<KeyString>& keys) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') throw setupError("TERM is not set");
  Description description;
  if (std::optional<TerminalCapabilities> found = loadTerminfo(type, &keys)) {
    description.capabilities = std::move(*found);
    description.capabilities.utf8 = localeIsUtf8();
  } else {
    description.capabilities = builtInDescription();
    description.notice = "quimbrel: no terminfo entry for TERM '" + shownSafely(type) +
                         "': drawn as a common terminal; to install its description, run `infocmp -x > term.src` "
                         "where the terminal runs, then `tic -x term.src` here";
  }
  if (description.capabilities.cursorAddress.empty()) {
    throw setupError("terminal type '" + shownSafely(type) + "' cannot place the cursor");
  }
  description.capabilities.colourAllowed = !noColourRequested();
  return description;
}

// Keys arrive one by one and unchanged: no signals from Ctrl-C or Ctrl-Z,
// no flow control, no echo, CR stays CR and LF stays LF. Output processing
// is left as found; the renderer sends no line ends.
termios rawModeOf(const termios& found) {
  termios raw = found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// A tty that turns a carriage return into a line feed, or drops it where
// it counts column 0 (it cannot follow the cursor through escape
// sequences), would send the cursor elsewhere.
bool keepsCarriageReturns(const termios& modes) {
  return (modes.c_oflag & OPOST) == 0 || (modes.c_oflag & (OCRNL | ONOCR)) == 0;
}

// The bytes waiting when raw mode began were converted as `found` says:
// with ICRNL an Enter is a line feed (and with INLCR too, a line feed a
// carriage return). A dropped carriage return (IGNCR) is lost for good.
TypedAhead typedAheadOf(int fd, const termios& found) {
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting <= 0) return {};
  const bool returnsConverted = (found.c_iflag & ICRNL) != 0 && (found.c_iflag & IGNCR) == 0;
  return {static_cast<std::size_t>(waiting), returnsConverted, returnsConverted && (found.c_iflag & INLCR) != 0};
}

bool returnsOnNewLine(const termios& modes) { return (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0; }

struct TerminalSize {
  int rows;
  int columns;
};

TerminalSize sizeOf(int fd, const TerminalCapabilities& capabilities) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return {size.ws_row, size.ws_col};
  }
  // A terminal that does not know its size: what its entry says, or the usual.
  return {capabilities.defaultRows > 0 ? capabilities.defaultRows : 24,
          capabilities.defaultColumns > 0 ? capabilities.defaultColumns : 80};
}

constexpr int terminalOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;

// Without a controlling terminal (a new session, as setsid starts) the
// terminal of the standard streams is still the user's. It is opened anew by
// its name, as /dev/tty would be, so that its flags are the program's own.
int openStreamTerminal() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO}) {
    std::array<char, 256> name{};
    if (!isatty(stream) || ttyname_r(stream, name.data(), name.size()) != 0) continue;
    const int fd = open(name.data(), terminalOpenFlags);
    if (fd >= 0) return fd;
  }
  return -1;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::openControlling(TextConsole& model) {
  int fd = open("/dev/tty", terminalOpenFlags);
  if (fd < 0) fd = openStreamTerminal();
  if (fd < 0) return nullptr;  // no terminal at all: the program runs unseen
  return adopt(fd, model);
}

std::unique_ptr<Terminal> Terminal::adopt(int fd, TextConsole& model) {
  DescriptorGuard guard{fd};
  std::vector<KeyString> keys;
  Description description = descriptionOf(keys);
  termios found{};
  if (tcgetattr(fd, &found) != 0) throw setupError("cannot read the terminal modes", errno);
  description.capabilities.carriageReturnKept = keepsCarriageReturns(found);
  description.capabilities.newLineReturns = returnsOnNewLine(found);
  // Output that would block waits in poll, where a termination ends it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::unique_ptr<Terminal> terminal(
      new Terminal(fd, model, found, std::move(description.capabilities), std::move(keys)));
  terminal->notice_ = std::move(description.notice);
  guard.released = true;
  if (!terminal->enterRawMode()) throw setupError("cannot set the terminal modes", errno);
  terminal->typedAhead_ = typedAheadOf(fd, found);
  terminal->askCursorStyle();
  return terminal;
}

Terminal::Terminal(int fd, TextConsole& model, const termios& found, TerminalCapabilities capabilities,
                   std::vector<KeyString> keys)
    : fd_(fd),
      model_(model),
      found_(std::make_unique<termios>(found)),
      renderer_(std::move(capabilities), 0, 0),
      decoder_(std::move(keys)) {
  takeNewSize();
}

Terminal::~Terminal() {
  giveBack();
  close(fd_);
}

int Terminal::inputFd() const { return fd_; }

void Terminal::present() {
  if (givenBack_) return;
  if (!cursorStyleDue_) {
    writeAll(renderer_.frame(model_));
    return;
  }
  // The question goes out in the first frame's write, ahead of its bytes.
  cursorStyleDue_ = false;
  cursorStyleAsked_ = true;
  std::string bytes = renderer_.frame(model_);
  writeAll(bytes.insert(0, cursorStyleQuestion));
}

void Terminal::handleSignals() {
  if (givenBack_) return;
  const bool resized = signals::takeResize();
  const bool stopped = signals::takeStop();
  if (stopped) stopUntilContinued();
  // Whoever had the terminal meanwhile may have changed its modes and drawn
  // over the screen.
  const bool continued = signals::takeContinue() || stopped;
  // A terminal that refuses its modes now has hung up; the keyboard
  // notices that.
  if (continued) enterRawMode();
  if (resized || continued) takeNewSize();
}

void Terminal::giveBack(CursorLeft left) {
  if (givenBack_) return;
  givenBack_ = true;
  awaitCursorStyleAnswer();
  writeAll(renderer_.giveBack(decoder_.reportedCursorStyle(), left));
  restoreFoundModes();
}

// The cursor's shape goes back to the user's at the end: the terminal is
// asked for it with the first frame, and the keyboard's decoder takes the
// answer whenever it comes. Only a terminal that can set the shape is
// asked; the Linux console, for one, reads the question as a palette
// change.
void Terminal::askCursorStyle() { cursorStyleDue_ = !renderer_.capabilities().setCursorStyle.empty(); }

// An answer still due must not reach the shell as typed text: it is given
// a moment, then everything not yet read is dropped. Keys that come
// meanwhile go nowhere: the program is ending.
// A termination does not wait for it: the program must end at once.
void Terminal::awaitCursorStyleAnswer() {
  using namespace std::chrono;
  constexpr milliseconds patience(100);
  if (!cursorStyleAsked_ || decoder_.cursorStyleReplied()) return;
  const steady_clock::time_point deadline = steady_clock::now() + patience;
  while (!decoder_.cursorStyleReplied() && !signals::terminationRequested()) {
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    std::array<pollfd, 2> watched = {pollfd{fd_, POLLIN, 0}, pollfd{signals::terminationFd(), POLLIN, 0}};
    if (left <= 0 || poll(watched.data(), watched.size(), static_cast<int>(left)) <= 0 || watched[1].revents != 0) {
      break;
    }
    std::array<char, 256> bytes;
    const ssize_t count = read(fd_, bytes.data(), bytes.size());
    if (count <= 0) break;
    decoder_.decode(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
  }
  tcflush(fd_, TCIFLUSH);
}

// At once, not after the output has drained: raw mode leaves the output
// flags as found, and a terminal that does not read its output would hold
// the change for ever. From the first change on, an abnormal end gives the
// modes back too.
bool Terminal::enterRawMode() {
  if (abnormalEndRegistration_ < 0) {
    abnormalEndRegistration_ = abnormal_end::keepModes(fd_, *found_, renderer_.farewell());
  }
  const termios raw = rawModeOf(*found_);
  return tcsetattr(fd_, TCSANOW, &raw) == 0;
}

void Terminal::restoreFoundModes() {
  tcsetattr(fd_, TCSANOW, found_.get());
  abnormal_end::release(abnormalEndRegistration_);
  abnormalEndRegistration_ = -1;
}

// The terminal goes back to the shell as found, and the process stops; it
// goes on here after SIGCONT.
void Terminal::stopUntilContinued() {
  writeAll(renderer_.giveBack(decoder_.reportedCursorStyle()));
  restoreFoundModes();
  raise(SIGSTOP);
}

// A display that cannot show the whole form is driven as 40 columns wide,
// where placing the cursor for the stamp box fails.
void Terminal::takeNewSize() {
  const TerminalSize size = sizeOf(fd_, renderer_.capabilities());
  if (size.columns < screenColumns || size.rows < windowRows) {
    model_.setPlacementColumns(
        40, Cause{Failure::TerminalTooSmall, std::to_string(size.columns) + "x" + std::to_string(size.rows)});
  } else {
    model_.setPlacementColumns(screenColumns);
  }
  renderer_.repaint(size.rows, size.columns);
}

// All of it, however slowly the terminal takes it, unless termination is
// asked for: a terminal that stops reading (a stalled connection, a paused
// client) must not hold the program. A hung-up terminal is the keyboard's
// to notice.
void Terminal::writeAll(const std::string& bytes) const {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0 || (errno != EAGAIN && errno != EINTR) || !signals::awaitWritable(fd_)) {
      return;
    }
  }
}

}  // namespace quimbrel
