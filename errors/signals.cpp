#include "errors/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <initializer_list>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "errors/endings.h"

namespace quimbrel::signals {
namespace {

volatile std::sig_atomic_t terminationFlag = 0;
volatile std::sig_atomic_t interruptFlag = 0;
volatile std::sig_atomic_t stopFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
// Counters the kernel makes readable while above zero: a pipe would do,
// at twice the descriptors and a buffer each.
int wakeEvents = -1;
int terminationEvents = -1;
volatile std::sig_atomic_t libraryConnection = -1;
int connectCancel = 0;
// The descriptor limit as found, and whether a cut-off holds it at none.
rlimit descriptorLimit{};
bool descriptorLimitKnown = false;
std::atomic<bool> descriptorsWithheld{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

void wake(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = write(fd, &one, sizeof one);
}

void openEvents(int& fd) {
  if (fd < 0) fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void onSignal(int number) {
  const int savedErrno = errno;
  switch (number) {
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
      terminationFlag = 1;
      connectCancel = 1;
      if (libraryConnection >= 0) cutOffLibraryCall(libraryConnection);
      wake(terminationEvents);
      break;
    case SIGINT: interruptFlag = 1; break;
    case SIGTSTP: stopFlag = 1; break;
    case SIGCONT: continueFlag = 1; break;
    case SIGWINCH: resizeFlag = 1; break;
    default: break;
  }
  wake(wakeEvents);
  errno = savedErrno;
}

bool take(volatile std::sig_atomic_t& flag) {
  const bool was = flag != 0;
  flag = 0;
  return was;
}

}  // namespace

void install() {
  openEvents(wakeEvents);
  openEvents(terminationEvents);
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

int wakeFd() { return wakeEvents; }

void drainWake() {
  if (wakeEvents < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = read(wakeEvents, &count, sizeof count);
}

int terminationFd() { return terminationEvents; }

bool terminationRequested() { return terminationFlag != 0; }

void libraryCallStarted(int socket) {
  if (!descriptorLimitKnown) descriptorLimitKnown = getrlimit(RLIMIT_NOFILE, &descriptorLimit) == 0;
  libraryConnection = socket;
  if (socket >= 0 && terminationFlag != 0) cutOffLibraryCall(socket);
}

// Once the handler can no longer cut the call off, the descriptors come
// back.
void libraryCallEnded() {
  libraryConnection = -1;
  if (descriptorsWithheld.exchange(false)) setrlimit(RLIMIT_NOFILE, &descriptorLimit);
}

// The library connects again when its connection fails, on every request
// it repeats (a server's redirect, a login asked for, a closed
// connection); with no descriptor to be had, the connect fails and so does
// the call. The limit is lowered before the shutdown, so no connection can
// be made after it; a limit never read is left alone.
void cutOffLibraryCall(int socket) {
  if (descriptorLimitKnown) {
    rlimit none = descriptorLimit;
    none.rlim_cur = 0;
    descriptorsWithheld = true;
    setrlimit(RLIMIT_NOFILE, &none);
  }
  shutdown(socket, SHUT_RDWR);
}

int* connectCancelFlag() { return &connectCancel; }

void endIfTerminationRequested() {
  if (terminationRequested()) throw QuietEnding{};
}

bool awaitWritable(int fd) {
  for (;;) {
    if (terminationRequested()) return false;
    pollfd watched[2] = {{fd, POLLOUT, 0}, {terminationFd(), POLLIN, 0}};
    const int ready = poll(watched, 2, -1);
    if (ready > 0 && watched[1].revents != 0) return false;
    // An error or hang-up counts as writable: the write itself then fails.
    if (ready > 0 && watched[0].revents != 0) return true;
    if (ready < 0 && errno != EINTR && errno != EAGAIN) return true;
  }
}

void pauseUnlessTerminated(std::chrono::milliseconds duration) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + duration;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0 || terminationRequested()) return;
    pollfd watched{terminationFd(), POLLIN, 0};
    poll(&watched, 1, static_cast<int>(left.count()));
  }
}

bool takeInterrupt() { return take(interruptFlag); }
bool takeStop() { return take(stopFlag); }
bool takeContinue() { return take(continueFlag); }
bool takeResize() { return take(resizeFlag); }

}  // namespace quimbrel::signals
