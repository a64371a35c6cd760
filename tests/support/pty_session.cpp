#include "tests/support/pty_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/exec_arguments.h"
#include "tests/support/write_gate.h"

namespace quimbrel::testing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void keepFromChildren(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

void makeNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The environment a test starts from: a UTF-8 terminal of the usual kind,
// nothing of the shell the tests were started from but what a sanitizer
// build needs.
std::map<std::string, std::string> baseEnvironment(const std::string& printerPath) {
  std::map<std::string, std::string> environment = {
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"LPT1", printerPath},
  };
  for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(passed)) environment[passed] = value;
  }
  return environment;
}

std::vector<std::string> environmentOf(const LaunchOptions& options, const std::string& printerPath) {
  std::map<std::string, std::string> environment = baseEnvironment(printerPath);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      environment[name] = *value;
    } else {
      environment.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  return entries;
}

// What the child needs, all prepared before the fork: after it only
// async-signal-safe calls are allowed.
struct ChildPlan {
  std::vector<char*> argv;
  std::vector<char*> envp;
  const char* directory;
  int controllingTerminal;  // -1: none
  int input;                // -1: left closed, as the other two
  int output;
  int error;
  std::optional<rlimit> addressSpace;
  bool asOrdinaryUser;
};

// Root's overrides of file modes and of a line's exclusive use leave the
// bounding set, so the program exec'd next starts without them. An ordinary
// user has none to drop, and the refusal of the drop changes nothing for it.
void dropRootOverrides() {
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_SYS_ADMIN}) {
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  }
}

void placeStream(int from, int stream) {
  if (from < 0) {
    close(stream);
  } else {
    dup2(from, stream);
  }
}

[[noreturn]] void runChild(const ChildPlan& plan) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  setsid();
  if (plan.controllingTerminal >= 0) ioctl(plan.controllingTerminal, TIOCSCTTY, 0);
  placeStream(plan.input, STDIN_FILENO);
  placeStream(plan.output, STDOUT_FILENO);
  placeStream(plan.error, STDERR_FILENO);
  close_range(3, ~0U, 0);
  if (chdir(plan.directory) != 0) _exit(126);
  if (plan.addressSpace) setrlimit(RLIMIT_AS, &*plan.addressSpace);
  if (plan.asOrdinaryUser) dropRootOverrides();
  execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  static constexpr char message[] = "pty harness: cannot execute the program\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(127);
}

int openInputFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  return fd;
}

int openOutputFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("create " + file.string());
  return fd;
}

std::array<int, 2> openPipe() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) fail("pipe2");
  return ends;
}

// One standard stream of the child: the descriptor it gets, and ours.
struct StreamEnds {
  int child = -1;
  int ours = -1;
};

StreamEnds streamEnds(const StreamSetup& setup, bool isInput, int terminal) {
  switch (setup.kind) {
    case StreamKind::Terminal:
      if (terminal < 0) throw std::invalid_argument("a stream on the terminal needs a controlling terminal");
      return {terminal, -1};
    case StreamKind::File: return {isInput ? openInputFile(setup.file) : openOutputFile(setup.file), -1};
    case StreamKind::Pipe: {
      const std::array<int, 2> ends = openPipe();
      return isInput ? StreamEnds{ends[0], ends[1]} : StreamEnds{ends[1], ends[0]};
    }
    case StreamKind::Closed: return {};
  }
  return {};
}

void ignoreBrokenPipes() {
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace

PtySession::PtySession(const LaunchOptions& options) {
  ignoreBrokenPipes();
  try {
    if (options.controllingTerminal) openTerminal(options);
    if (!options.typedBeforeStart.empty()) {
      type(options.typedBeforeStart);
      // Once echoed, the keys wait in the terminal's queue.
      waitFor([&] { return terminalOutput_.ends_with(options.typedBeforeStart.back()); }, "the typed keys' echo");
    }
    openPrinter(options.printerLineRaw);
    start(options);
  } catch (...) {
    kill();
    closeFd(terminalMaster_);
    closeFd(terminalSlave_);
    closeFd(printerMaster_);
    closeFd(printerSlave_);
    closeFd(inputPipe_);
    closeFd(outputPipe_);
    closeFd(errorPipe_);
    throw;
  }
}

PtySession::~PtySession() {
  kill();
  for (int* fd :
       {&terminalMaster_, &terminalSlave_, &printerMaster_, &printerSlave_, &inputPipe_, &outputPipe_, &errorPipe_}) {
    closeFd(*fd);
  }
}

void PtySession::openTerminal(const LaunchOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&terminalMaster_, &terminalSlave_, nullptr, nullptr, &size) != 0) fail("openpty (terminal)");
  keepFromChildren(terminalMaster_);
  keepFromChildren(terminalSlave_);
  makeNonBlocking(terminalMaster_);
  if (tcgetattr(terminalSlave_, &modesAtStart_) != 0) fail("tcgetattr");
  screen_ = std::make_unique<VirtualScreen>(options.rows, options.columns, Emulation{.repeats = options.repeats});
  // Answers to the program's status queries go back as a terminal's would.
  repliesHeld_ = options.repliesHeld;
  screen_->onReply([this](std::string_view reply) {
    if (repliesHeld_) {
      heldReplies_ += reply;
    } else {
      type(reply);
    }
  });
}

// The printer line is a second pseudo-terminal, in raw mode unless asked
// otherwise, so that every byte arrives as sent; its slave stays open here
// to keep the bytes readable after the program has closed its end.
void PtySession::openPrinter(bool raw) {
  if (openpty(&printerMaster_, &printerSlave_, nullptr, nullptr, nullptr) != 0) fail("openpty (printer)");
  keepFromChildren(printerMaster_);
  keepFromChildren(printerSlave_);
  makeNonBlocking(printerMaster_);
  if (raw) {
    termios modes{};
    tcgetattr(printerSlave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(printerSlave_, TCSANOW, &modes);
  }
  if (tcgetattr(printerSlave_, &printerModesAtStart_) != 0) fail("tcgetattr (printer)");
  std::array<char, 128> name{};
  if (ttyname_r(printerSlave_, name.data(), name.size()) != 0) fail("ttyname_r");
  printerPath_ = name.data();
}

void PtySession::start(const LaunchOptions& options) {
  if (options.command.empty()) throw std::invalid_argument("no command");
  std::vector<std::string> arguments = options.command;
  std::vector<std::string> environment = environmentOf(options, printerPath_);
  const std::string directory = options.workingDirectory.empty() ? "." : options.workingDirectory.string();

  const StreamEnds input = streamEnds(options.input, true, terminalSlave_);
  const StreamEnds output = streamEnds(options.output, false, terminalSlave_);
  std::array<int, 2> errorEnds{-1, -1};
  if (!options.controllingTerminal) errorEnds = openPipe();
  inputPipe_ = input.ours;
  outputPipe_ = output.ours;
  errorPipe_ = errorEnds[0];

  ChildPlan plan{testing::execPointers(arguments),
                 testing::execPointers(environment),
                 directory.c_str(),
                 options.controllingTerminal && options.terminalControls ? terminalSlave_ : -1,
                 input.child,
                 output.child,
                 options.controllingTerminal ? terminalSlave_ : errorEnds[1],
                 std::nullopt,
                 options.asOrdinaryUser};
  if (options.addressSpaceLimit) plan.addressSpace = rlimit{*options.addressSpaceLimit, *options.addressSpaceLimit};
  pid_ = fork();
  if (pid_ == 0) runChild(plan);
  const int forkError = errno;
  for (int childEnd : {input.child, output.child, errorEnds[1]}) {
    if (childEnd >= 0 && childEnd != terminalSlave_) close(childEnd);
  }
  if (pid_ < 0) {
    errno = forkError;
    fail("fork");
  }
  for (int fd : {outputPipe_, errorPipe_}) {
    if (fd >= 0) makeNonBlocking(fd);
  }
}

const VirtualScreen& PtySession::screen() const {
  if (!screen_) throw std::logic_error("this session has no terminal");
  return *screen_;
}

void PtySession::type(std::string_view bytes) {
  const int fd = inputPipe_ >= 0 ? inputPipe_ : terminalMaster_;
  if (fd < 0) throw std::logic_error("nowhere to type: no terminal and no input pipe");
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EPIPE) {
      throw std::runtime_error("the program no longer reads its input");
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      fail("write to the program");
    } else {
      // The program is not reading yet; keep its output flowing meanwhile.
      pump(10ms);
    }
  }
}

void PtySession::closeInputPipe() { closeFd(inputPipe_); }

bool PtySession::pump(std::chrono::milliseconds wait) {
  struct Source {
    int* fd;
    std::string* sink;
    bool isPipe;
  };
  const std::array<Source, 4> sources = {{{&terminalMaster_, &terminalOutput_, false},
                                          {&printerMaster_, &printerBytes_, false},
                                          {&outputPipe_, &outputPipeBytes_, true},
                                          {&errorPipe_, &errorBytes_, true}}};
  std::vector<pollfd> polled;
  std::vector<const Source*> polledSources;
  for (const Source& source : sources) {
    if (*source.fd < 0 || (source.fd == &terminalMaster_ && terminalStalled_ && !status_)) continue;
    polled.push_back({*source.fd, POLLIN, 0});
    polledSources.push_back(&source);
  }
  if (polled.empty() || poll(polled.data(), polled.size(), static_cast<int>(wait.count())) <= 0) return false;
  bool anything = false;
  std::array<char, 4096> buffer{};
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents == 0) continue;
    const Source& source = *polledSources[i];
    const ssize_t count = read(*source.fd, buffer.data(), buffer.size());
    if (count > 0) {
      const std::string_view bytes(buffer.data(), static_cast<std::size_t>(count));
      source.sink->append(bytes);
      if (source.fd == &terminalMaster_) screen_->feed(bytes);
      anything = true;
    } else if (count == 0 && source.isPipe) {
      closeFd(*source.fd);  // the program closed its end
    }
  }
  return anything;
}

void PtySession::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pump(quiet)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw HarnessTimeout("output still going after " + std::to_string(limit.count()) + " ms\n" + describe());
    }
  }
}

long PtySession::residentHighWaterKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  throw std::runtime_error("no memory figures for the program: it has ended\n" + describe());
}

bool PtySession::reap(bool block) {
  if (status_ || pid_ <= 0) return true;
  int raw = 0;
  const pid_t done = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  if (done != pid_) return false;
  ExitStatus status;
  status.exited = WIFEXITED(raw);
  status.code = status.exited ? WEXITSTATUS(raw) : -1;
  status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  status_ = status;
  return true;
}

ExitStatus PtySession::waitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reap(false)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw HarnessTimeout("the program has not ended after " + std::to_string(limit.count()) + " ms\n" + describe());
    }
    // Looked at every millisecond, so that the time to the end can be taken.
    pump(1ms);
  }
  while (pump(0ms)) {
  }
  return *status_;
}

// The child leads its own process group, so whatever it started goes too.
void PtySession::kill() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  if (!status_) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
}

// The state letter of /proc/PID/stat follows the parenthesised name,
// which may itself hold blanks and parentheses.
bool PtySession::stopped() const {
  if (pid_ <= 0 || status_) return false;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && line.size() > nameEnd + 2 && line[nameEnd + 2] == 'T';
}

// Output flow control of the printer line's own end: while it is
// suspended the line takes no byte, and a writer waits as for a printer
// that is busy.
void PtySession::holdPrinter() {
  if (tcflow(printerSlave_, TCOOFF) != 0) fail("tcflow (hold the printer)");
}

void PtySession::releasePrinter() {
  if (tcflow(printerSlave_, TCOON) != 0) fail("tcflow (release the printer)");
  waitQuiet();
}

// The program is held at the exact byte; what the printer took before it
// is on the line already and is read before the line goes. Closing the
// master hangs the line up, whoever else holds the slave.
void PtySession::hangUpPrinterAfter(std::size_t bytes, std::string_view keys) {
  WriteGate gate(pid_);
  type(keys);
  gate.stopBeforeWriteBeyond(
      printerPath_, bytes, [this] { pump(0ms); }, stepLimit);
  while (pump(20ms)) {
  }
  closeFd(printerMaster_);
  gate.release();
}

long PtySession::bytesWritten() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "wchar:") return value;
  }
  return -1;
}

// Each window change repaints the whole form; once the terminal's buffer
// is full a repaint waits, and the program's count of written bytes stands
// still however many more changes come (but for the byte each signal's
// handler writes to wake the program).
void PtySession::stallTerminal() {
  if (!screen_) throw std::logic_error("this session has no terminal");
  terminalStalled_ = true;
  constexpr long enoughToFillIt = 16 << 10;
  constexpr int stillRounds = 10;
  constexpr long lessThanAFrame = 256;
  const long before = bytesWritten();
  long last = before;
  int still = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (still < stillRounds || last - before < enoughToFillIt) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw HarnessTimeout("the program's terminal output did not stall\n" + describe());
    }
    ::kill(pid_, SIGWINCH);
    pump(20ms);
    const long now = bytesWritten();
    still = now - last < lessThanAFrame ? still + 1 : 0;
    last = now;
  }
}

void PtySession::refusePrinterWriteAfter(std::size_t bytes, int error, std::string_view keys) {
  WriteGate gate(pid_);
  type(keys);
  gate.stopBeforeWriteBeyond(
      printerPath_, bytes, [this] { pump(0ms); }, stepLimit);
  gate.refuseStoppedWrite(error);
  gate.release();
}

void PtySession::denyPrinterAccess() {
  if (fchmod(printerSlave_, 0) != 0) fail("fchmod (deny the printer)");
}

void PtySession::holdPrinterExclusively() {
  if (ioctl(printerSlave_, TIOCEXCL) != 0) fail("TIOCEXCL (hold the printer)");
}

void PtySession::resize(int rows, int columns) {
  if (!screen_) throw std::logic_error("this session has no terminal");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  screen_->resize(rows, columns);
  if (ioctl(terminalMaster_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtySession::drawOverScreen(std::string_view bytes) {
  if (!screen_) throw std::logic_error("this session has no terminal");
  screen_->feed(bytes);
}

void PtySession::releaseReplies() {
  repliesHeld_ = false;
  type(heldReplies_);
  heldReplies_.clear();
}

int PtySession::unreadInput() const {
  int count = 0;
  if (terminalSlave_ < 0 || ioctl(terminalSlave_, FIONREAD, &count) != 0) fail("FIONREAD");
  return count;
}

termios PtySession::modesNow() const {
  termios modes{};
  if (terminalSlave_ < 0 || tcgetattr(terminalSlave_, &modes) != 0) fail("tcgetattr");
  return modes;
}

termios PtySession::printerModesNow() const {
  termios modes{};
  if (tcgetattr(printerSlave_, &modes) != 0) fail("tcgetattr (printer)");
  return modes;
}

std::string PtySession::describe() const {
  std::string text;
  if (screen_) text += "screen:\n" + screen_->dump();
  text += "printer bytes: \"" + printable(printerBytes_) + "\"\n";
  if (!outputPipeBytes_.empty()) text += "output pipe: \"" + printable(outputPipeBytes_) + "\"\n";
  if (!errorBytes_.empty()) text += "standard error: \"" + printable(errorBytes_) + "\"\n";
  constexpr std::size_t tail = 600;
  const std::string_view output = terminalOutput_;
  text += "terminal output (last " + std::to_string(tail) + " bytes): \"" +
          printable(output.substr(output.size() > tail ? output.size() - tail : 0)) + "\"\n";
  if (status_) text += "exit: code " + std::to_string(status_->code) + ", signal " + std::to_string(status_->signal);
  return text;
}

std::string printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      std::array<char, 5> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
      text += escaped.data();
    }
  }
  return text;
}

bool sameModes(const termios& a, const termios& b) { return modeDifferences(a, b).empty(); }

std::string modeDifferences(const termios& a, const termios& b) {
  std::string text;
  const auto compare = [&text](const char* name, unsigned long before, unsigned long after) {
    if (before == after) return;
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "%s: %#lx then %#lx\n", name, before, after);
    text += line.data();
  };
  compare("c_iflag", a.c_iflag, b.c_iflag);
  compare("c_oflag", a.c_oflag, b.c_oflag);
  compare("c_cflag", a.c_cflag, b.c_cflag);
  compare("c_lflag", a.c_lflag, b.c_lflag);
  compare("input speed", cfgetispeed(&a), cfgetispeed(&b));
  compare("output speed", cfgetospeed(&a), cfgetospeed(&b));
  for (std::size_t i = 0; i < NCCS; ++i) {
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), a.c_cc[i], b.c_cc[i]);
  }
  return text;
}

}  // namespace quimbrel::testing
