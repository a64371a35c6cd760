#include "errors/signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

#include "errors/endings.h"

namespace quimbrel::signals {
namespace {

volatile std::sig_atomic_t terminationFlag = 0;
volatile std::sig_atomic_t interruptFlag = 0;
volatile std::sig_atomic_t stopFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
int wakePipe[2] = {-1, -1};

void onSignal(int number) {
  switch (number) {
    case SIGTERM: case SIGHUP: case SIGQUIT: terminationFlag = 1; break;
    case SIGINT: interruptFlag = 1; break;
    case SIGTSTP: stopFlag = 1; break;
    case SIGCONT: continueFlag = 1; break;
    case SIGWINCH: resizeFlag = 1; break;
    default: break;
  }
  const int savedErrno = errno;
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

bool take(volatile std::sig_atomic_t& flag) {
  const bool was = flag != 0;
  flag = 0;
  return was;
}

}  // namespace

void install() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read or write returns EINTR, so the waiting
  // code sees the flag at once.
  for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) {
    sigaction(number, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int wakeFd() { return wakePipe[0]; }

void drainWake() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool terminationRequested() { return terminationFlag != 0; }

void endIfTerminationRequested() {
  if (terminationRequested()) throw QuietEnding{};
}

bool takeInterrupt() { return take(interruptFlag); }
bool takeStop() { return take(stopFlag); }
bool takeContinue() { return take(continueFlag); }
bool takeResize() { return take(resizeFlag); }

}  // namespace quimbrel::signals
