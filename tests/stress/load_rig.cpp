#include "load_rig.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include "tests/support/exec_arguments.h"

namespace quimbrel::stress {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

LoadRig::LoadRig(const std::filesystem::path& program, const std::filesystem::path& directory,
                 const std::filesystem::path& outputFile) {
  // A program that has gone must show as a failed write, not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  openPrinterLine();
  start(std::filesystem::absolute(program), directory, outputFile);
}

LoadRig::~LoadRig() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  closeFd(inputPipe_);
  closeFd(printerWatch_);
  closeFd(printerSlave_);
  closeFd(printerMaster_);
}

// Raw from the start, so that no byte is changed on its way whatever the
// program does to the line.
void LoadRig::openPrinterLine() {
  printerMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (printerMaster_ < 0 || grantpt(printerMaster_) != 0 || unlockpt(printerMaster_) != 0) fail("printer line");
  printerPath_ = ptsname(printerMaster_);
  printerSlave_ = open(printerPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (printerSlave_ < 0) fail("open " + printerPath_);
  termios modes{};
  tcgetattr(printerSlave_, &modes);
  cfmakeraw(&modes);
  tcsetattr(printerSlave_, TCSANOW, &modes);
  // Watched only now: the test's own open is not counted.
  printerWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (printerWatch_ < 0 || inotify_add_watch(printerWatch_, printerPath_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    fail("watch " + printerPath_);
  }
}

void LoadRig::start(const std::filesystem::path& program, const std::filesystem::path& directory,
                    const std::filesystem::path& outputFile) {
  std::array<int, 2> pipeEnds{};
  if (pipe2(pipeEnds.data(), O_CLOEXEC) != 0) fail("pipe");
  const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0) fail("open " + outputFile.string());
  std::vector<std::string> arguments = {program.string()};
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=xterm-256color",
                                          "LPT1=" + printerPath_};
  for (const char* passed : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(passed)) environment.push_back(std::string(passed) + "=" + value);
  }
  // In a sanitizer build freed memory waits in a quarantine of up to 256 MiB,
  // and before that in a per-thread one of 1 MiB, until it is reused; either
  // reads as growth when the run frees little. Both are switched off, so that
  // the resident set measures what the program keeps.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  environment.push_back("ASAN_OPTIONS=" + std::string(asanOptions != nullptr ? asanOptions : "") +
                        (asanOptions != nullptr && *asanOptions != '\0' ? ":" : "") +
                        "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  std::vector<char*> argv = testing::execPointers(arguments);
  std::vector<char*> envp = testing::execPointers(environment);
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    setsid();
    dup2(pipeEnds[0], STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[0]);
  close(output);
  inputPipe_ = pipeEnds[1];
  fcntl(inputPipe_, F_SETFL, fcntl(inputPipe_, F_GETFL) | O_NONBLOCK);
}

void LoadRig::feed(std::string_view keys) { pendingInput_ += keys; }

void LoadRig::endInput() { inputEnding_ = true; }

bool LoadRig::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pump(20);
  }
  return true;
}

std::optional<ExitStatus> LoadRig::waitForExit(std::chrono::milliseconds limit) {
  endInput();
  if (!pumpUntil([this] { return reap(); }, limit)) return std::nullopt;
  readPrinter();
  countPrinterEvents();
  return status_;
}

void LoadRig::pump(int waitMilliseconds) {
  std::array<pollfd, 2> watched = {pollfd{printerMaster_, POLLIN, 0}, pollfd{inputPipe_, 0, 0}};
  if (!pendingInput_.empty()) watched[1].events = POLLOUT;
  poll(watched.data(), inputPipe_ >= 0 ? 2 : 1, waitMilliseconds);
  readPrinter();
  writeInput();
  countPrinterEvents();
}

void LoadRig::writeInput() {
  while (inputPipe_ >= 0 && !pendingInput_.empty()) {
    const ssize_t written = write(inputPipe_, pendingInput_.data(), pendingInput_.size());
    if (written <= 0) break;  // full for now, or the program has gone
    pendingInput_.erase(0, static_cast<std::size_t>(written));
  }
  if (inputEnding_ && pendingInput_.empty()) closeFd(inputPipe_);
}

void LoadRig::readPrinter() {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = read(printerMaster_, buffer.data(), buffer.size());
    if (count <= 0) return;
    printerBytes_.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

void LoadRig::countPrinterEvents() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = read(printerWatch_, buffer.data(), buffer.size());
    if (count <= 0) return;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->mask & IN_OPEN) ++printerOpens_;
      if (event->mask & IN_CLOSE) ++printerCloses_;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

bool LoadRig::reap() {
  if (status_) return true;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
  status_ = ExitStatus{WIFEXITED(raw), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  return true;
}

}  // namespace quimbrel::stress
