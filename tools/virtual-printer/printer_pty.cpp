#include "tools/virtual-printer/printer_pty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tools/virtual-printer/unique_fd.h"

namespace quimbrel::virtual_printer {
namespace {

// How often the wait for the command's end looks in between bytes.
constexpr int pollMilliseconds = 50;

[[noreturn]] void throwError(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

struct PseudoTerminal {
  UniqueFd master;
  // Held open for the whole run, so that the master never sees a hang-up
  // while the command has the printer closed between two opens.
  UniqueFd slave;
  std::string slavePath;
};

PseudoTerminal openPseudoTerminal() {
  PseudoTerminal pty;
  pty.master = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!pty.master) throwError(errno, "posix_openpt");
  if (::grantpt(pty.master.get()) != 0 || ::unlockpt(pty.master.get()) != 0) throwError(errno, "unlockpt");
  char path[128];
  if (const int error = ::ptsname_r(pty.master.get(), path, sizeof path); error != 0) throwError(error, "ptsname_r");
  pty.slavePath = path;
  pty.slave = UniqueFd(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!pty.slave) throwError(errno, pty.slavePath);
  // Raw, so that the bytes arrive as sent: no LF turned into CR LF.
  termios modes{};
  if (::tcgetattr(pty.slave.get(), &modes) != 0) throwError(errno, "tcgetattr");
  ::cfmakeraw(&modes);
  if (::tcsetattr(pty.slave.get(), TCSANOW, &modes) != 0) throwError(errno, "tcsetattr");
  const int flags = ::fcntl(pty.master.get(), F_GETFL);
  if (flags < 0 || ::fcntl(pty.master.get(), F_SETFL, flags | O_NONBLOCK) != 0) throwError(errno, "fcntl");
  return pty;
}

// Ctrl-C and Ctrl-\ at the terminal reach the command, which shares it;
// the printer must outlive them to show what it received (as system() does).
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &savedInterrupt_);
    ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~InterruptsIgnored() { restore(); }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  void restore() const {
    ::sigaction(SIGINT, &savedInterrupt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }

 private:
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

[[noreturn]] void execInChild(const std::vector<std::string>& command, const std::string& slavePath,
                              const InterruptsIgnored& interrupts) {
  interrupts.restore();
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  if (::setenv("LPT1", slavePath.c_str(), 1) == 0) ::execvp(argv[0], argv.data());
  const int error = errno;
  std::fprintf(stderr, "quimbrel-printer: cannot run %s: %s\n", argv[0], std::strerror(error));
  ::_exit(error == ENOENT ? 127 : 126);
}

// Everything the master holds now; the slave side may write more later.
void readAvailable(int master, std::string& bytes) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      throwError(errno, "reading the printer");
    } else {
      return;
    }
  }
}

int shellStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

// Reads the printer until the command has ended, then takes what is left.
int collectUntilEnd(int master, pid_t child, std::string& bytes) {
  for (;;) {
    pollfd readable{master, POLLIN, 0};
    if (::poll(&readable, 1, pollMilliseconds) < 0 && errno != EINTR) throwError(errno, "poll");
    readAvailable(master, bytes);
    int waitStatus = 0;
    const pid_t ended = ::waitpid(child, &waitStatus, WNOHANG);
    if (ended == child) {
      readAvailable(master, bytes);
      return shellStatus(waitStatus);
    }
    if (ended < 0 && errno != EINTR) throwError(errno, "waitpid");
  }
}

}  // namespace

CommandRun runWithVirtualPrinter(const std::vector<std::string>& command) {
  if (command.empty()) throwError(EINVAL, "no command");
  const PseudoTerminal pty = openPseudoTerminal();
  const InterruptsIgnored interrupts;
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t child = ::fork();
  if (child < 0) throwError(errno, "fork");
  if (child == 0) execInChild(command, pty.slavePath, interrupts);
  CommandRun run;
  run.exitStatus = collectUntilEnd(pty.master.get(), child, run.printerBytes);
  return run;
}

}  // namespace quimbrel::virtual_printer
