#pragma once
// One run of a program in a pseudo-terminal, as a user at a terminal and a
// printer on a second line would see it: the fixture types, the screen and
// the printer bytes are read back, and the process is waited for with a
// time-out so that a broken program fails its test instead of hanging it.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "tests/support/virtual_screen.h"

namespace quimbrel::testing {

using namespace std::chrono_literals;

// The harness gave up waiting; what() tells what for, with the screen.
struct HarnessTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where one standard stream of the program goes.
enum class StreamKind {
  Terminal,  // the pseudo-terminal
  File,      // a file of the test (read from for input, written for output)
  Pipe,      // a pipe whose other end the session holds
  Closed,    // no descriptor at all, as `<&-` leaves it
};

struct StreamSetup {
  StreamKind kind = StreamKind::Terminal;
  std::filesystem::path file;  // for StreamKind::File
};

struct LaunchOptions {
  std::vector<std::string> command;  // program and arguments
  std::filesystem::path workingDirectory;
  int rows = 25;
  int columns = 80;
  // Over the base environment (TERM, LANG, LC_ALL, PATH, LPT1); nullopt
  // removes a variable.
  std::map<std::string, std::optional<std::string>> environment;
  // False: no pseudo-terminal at all, the program runs in a session of its
  // own without a controlling terminal; input and output must then be
  // files or pipes.
  bool controllingTerminal = true;
  // False: the pseudo-terminal is only where the standard streams go, and
  // the program's session has no controlling terminal (as `setsid` starts it).
  bool terminalControls = true;
  StreamSetup input;
  StreamSetup output;
  // The most address space the program may map (RLIMIT_AS), in bytes.
  std::optional<std::size_t> addressSpaceLimit;
  // False: the printer line keeps the modes a new terminal line has (as a
  // console or a serial terminal would), for the program to change.
  bool printerLineRaw = true;
  // True: the terminal's answers to status queries wait for
  // releaseReplies(), as from a slow or a silent terminal.
  bool repliesHeld = false;
  // True: a file's mode and a terminal line's exclusive use bind the
  // program as they bind an ordinary user, even when the tests run as root
  // (whose powers to override them are dropped).
  bool asOrdinaryUser = false;
  // Which characters the terminal repeats when asked to.
  Repeats repeats = Repeats::AnyCharacter;
  // Keys typed before the program starts, into the terminal as a new one is
  // set (Enter turned into a line feed, echoed); the last must be printable.
  std::string typedBeforeStart;
};

struct ExitStatus {
  bool exited = false;  // by exit(), not by a signal
  int code = -1;
  int signal = 0;
};

class PtySession {
 public:
  explicit PtySession(const LaunchOptions& options);
  // Kills the whole process group if it still runs, and reaps it.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }

  // Into the terminal, or into the input pipe when input is a pipe.
  void type(std::string_view bytes);
  void closeInputPipe();

  // How long a step may take before the test gives up on it: far more than
  // any step needs, even in the sanitizer build on a loaded machine (a PDF
  // drawn there took over 5 s while other builds ran). A step that does
  // end never waits for it.
  static constexpr std::chrono::milliseconds stepLimit = 20s;

  // Until no byte has come for `quiet`; throws HarnessTimeout when the
  // program is still talking after `limit`.
  void waitQuiet(std::chrono::milliseconds quiet = 150ms, std::chrono::milliseconds limit = stepLimit);
  // Until `done` holds (checked after every read), then quiet; throws
  // HarnessTimeout after `limit`.
  template <typename Condition>
  void waitUntil(Condition done, std::string_view what, std::chrono::milliseconds limit = stepLimit);
  // The same without the quiet after it, for a step that must follow at
  // once (keys typed while the program is still busy).
  template <typename Condition>
  void waitFor(Condition done, std::string_view what, std::chrono::milliseconds limit = stepLimit);
  // Throws HarnessTimeout when the program has not ended after `limit`.
  ExitStatus waitForExit(std::chrono::milliseconds limit = stepLimit);
  bool running() { return !reap(false); }
  // Stopped by a signal and not yet continued, as the system shows it.
  bool stopped() const;

  // The printer line stops taking bytes, as a busy printer does: the
  // program's writes wait until it is released.
  void holdPrinter();
  void releasePrinter();
  // The printer takes the first `bytes` bytes that the program sends to it
  // once `keys` are typed, then its line is hung up before the next one:
  // the program's write of that byte fails as to a printer that has gone.
  void hangUpPrinterAfter(std::size_t bytes, std::string_view keys);
  // The same, but the system refuses the write of that byte with `error`,
  // as it does for faults no test device can show (write protection).
  void refusePrinterWriteAfter(std::size_t bytes, int error, std::string_view keys);
  // The printer line's mode becomes 0: nobody but an overriding root may
  // open it any more.
  void denyPrinterAccess();
  // The printer line is taken for exclusive use (TIOCEXCL): another open
  // of it is refused as busy.
  void holdPrinterExclusively();

  // The terminal's output is no longer read, as by a stalled connection or
  // a paused client: the program is made to repaint until its writes wait,
  // its written bytes no longer growing. Reading goes on after the exit or
  // with resumeReadingTerminal().
  void stallTerminal();
  void resumeReadingTerminal() { terminalStalled_ = false; }

  // The terminal takes a new size, as a window does: the program gets
  // SIGWINCH and the emulator the new size.
  void resize(int rows, int columns);
  // Bytes into the emulator alone, as if another program had drawn on the
  // terminal behind this one's back.
  void drawOverScreen(std::string_view bytes);
  // The answers held so far go to the program, and later ones at once.
  void releaseReplies();
  // Bytes typed that nobody has read yet: what a shell would read next.
  int unreadInput() const;

  const VirtualScreen& screen() const;
  const std::string& terminalOutput() const { return terminalOutput_; }  // raw bytes
  const std::string& printerBytes() const { return printerBytes_; }
  const std::string& outputPipeBytes() const { return outputPipeBytes_; }
  const std::string& errorBytes() const { return errorBytes_; }  // standard error without a terminal

  // The pseudo-terminal's modes as found before the start, and now.
  const termios& modesAtStart() const { return modesAtStart_; }
  termios modesNow() const;
  bool hasTerminal() const { return terminalMaster_ >= 0; }
  // The same of the printer line.
  const termios& printerModesAtStart() const { return printerModesAtStart_; }
  termios printerModesNow() const;

  // The state of things, for failure messages.
  std::string describe() const;
  // The most memory the running program has held at once since its exec
  // (VmHWM). Not the exit's ru_maxrss, which counts the pages of the test
  // process the program was forked from.
  long residentHighWaterKiB() const;

 private:
  void openTerminal(const LaunchOptions& options);
  void openPrinter(bool raw);
  long bytesWritten() const;  // by the program, all descriptors
  void start(const LaunchOptions& options);
  // Reads what is there, waiting up to `wait` for the first byte; true
  // when anything came.
  bool pump(std::chrono::milliseconds wait);
  bool reap(bool block);
  void kill();

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  int terminalMaster_ = -1;
  int terminalSlave_ = -1;
  int printerMaster_ = -1;
  int printerSlave_ = -1;
  int inputPipe_ = -1;   // our end: we write
  int outputPipe_ = -1;  // our end: we read
  int errorPipe_ = -1;
  std::string printerPath_;
  termios modesAtStart_{};
  termios printerModesAtStart_{};
  bool terminalStalled_ = false;
  bool repliesHeld_ = false;
  std::string heldReplies_;
  std::unique_ptr<VirtualScreen> screen_;
  std::string terminalOutput_;
  std::string printerBytes_;
  std::string outputPipeBytes_;
  std::string errorBytes_;
};

template <typename Condition>
void PtySession::waitUntil(Condition done, std::string_view what, std::chrono::milliseconds limit) {
  waitFor(done, what, limit);
  waitQuiet();
}

template <typename Condition>
void PtySession::waitFor(Condition done, std::string_view what, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw HarnessTimeout("waited " + std::to_string(limit.count()) + " ms for " + std::string(what) + "\n" +
                           describe());
    }
    pump(5ms);
  }
}

// Bytes as C-escaped text (\x1b, \r, \n), for failure messages.
std::string printable(std::string_view bytes);

// Two sets of terminal modes are equal in every flag, control character
// and speed; modeDifferences names those that are not.
bool sameModes(const termios& a, const termios& b);
std::string modeDifferences(const termios& a, const termios& b);

}  // namespace quimbrel::testing
