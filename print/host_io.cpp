#include "print/host_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <optional>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "errors/signals.h"

namespace quimbrel::host {
namespace {

struct ErrnoFault {
  HostCall call;
  int error;
  DeviceFault fault;
  Failure words;  // what the user is told
};

// Whatever refuses the open leaves the printer unavailable; only write
// protection is "Permission denied", and on this host it shows at the
// write (a read-only line, or a write refused for lack of permission). EIO
// on a write is not here: the device port asks the printer's status lines
// first. Whatever is not listed is Unavailable at the open and IoError at a
// write.
constexpr std::array<ErrnoFault, 18> errnoFaults = {{
    {HostCall::Open, ENOENT, DeviceFault::Unavailable, Failure::PrinterMissing},
    {HostCall::Open, ENODEV, DeviceFault::Unavailable, Failure::PrinterMissing},
    {HostCall::Open, ENXIO, DeviceFault::Unavailable, Failure::PrinterMissing},
    {HostCall::Open, EACCES, DeviceFault::Unavailable, Failure::PrinterDenied},
    {HostCall::Open, EPERM, DeviceFault::Unavailable, Failure::PrinterDenied},
    {HostCall::Open, ETIMEDOUT, DeviceFault::NotReady, Failure::PrinterNotReady},
    {HostCall::Connect, ETIMEDOUT, DeviceFault::NotReady, Failure::PrinterNotReady},
    {HostCall::Write, ENOSPC, DeviceFault::OutOfPaper, Failure::PrinterOutOfPaper},
    {HostCall::Write, EROFS, DeviceFault::Denied, Failure::PrinterWrite},
    {HostCall::Write, EACCES, DeviceFault::Denied, Failure::PrinterWrite},
    {HostCall::Write, EPERM, DeviceFault::Denied, Failure::PrinterWrite},
    {HostCall::Write, ENODEV, DeviceFault::Unavailable, Failure::PrinterWrite},
    {HostCall::Write, ENXIO, DeviceFault::Unavailable, Failure::PrinterWrite},
    {HostCall::Write, ETIMEDOUT, DeviceFault::NotReady, Failure::PrinterNotReady},
    {HostCall::Write, EPIPE, DeviceFault::IoError, Failure::PrinterWrite},
    {HostCall::Write, ECONNRESET, DeviceFault::IoError, Failure::PrinterWrite},
    {HostCall::Write, EBADF, DeviceFault::Unavailable, Failure::PrinterWrite},
    {HostCall::Write, EINVAL, DeviceFault::Unavailable, Failure::PrinterWrite},
}};

ErrnoFault rowFor(HostCall call, int error) {
  for (const ErrnoFault& row : errnoFaults) {
    if (row.call == call && row.error == error) return row;
  }
  if (call == HostCall::Write) return {call, error, DeviceFault::IoError, Failure::PrinterWrite};
  return {call, error, DeviceFault::Unavailable, Failure::PrinterOpen};
}

// Devices whose driver has no poll of its own (the parallel port's) always
// look writable; after such a refusal the retry waits this long instead.
constexpr std::chrono::milliseconds retryPause{5};

}  // namespace

std::thread startWithSignalsBlocked(std::function<void()> work) {
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread thread(std::move(work));
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

int pollTimeout(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DeviceFault faultForErrno(HostCall call, int error) { return rowFor(call, error).fault; }

Cause causeForErrno(HostCall call, int error, std::string printer) {
  return Cause{rowFor(call, error).words, std::move(printer), systemText(error)};
}

bool waitForDescriptor(int fd, short events, Clock::time_point deadline) {
  bool watchWake = true;
  for (;;) {
    signals::endIfTerminationRequested();
    if (Clock::now() >= deadline) return false;
    pollfd watched[2] = {{fd, events, 0}, {watchWake ? signals::wakeFd() : -1, POLLIN, 0}};
    const int ready = ::poll(watched, 2, pollTimeout(deadline));
    if (ready > 0 && watched[0].revents != 0) return true;
    // A wake-up for another signal stays pending for whoever handles that
    // signal; from here on EINTR alone interrupts this wait.
    if (ready > 0 && watched[1].revents != 0) watchWake = false;
  }
}

int handOverRefusedByte(int fd, const std::uint8_t* byte, std::chrono::milliseconds wait, PutByte put, ssize_t written,
                        int error) {
  // The wait starts when the device first refuses the byte; a byte taken at
  // once costs no look at the clock.
  std::optional<Clock::time_point> deadline;
  bool pollSaidWritable = false;
  for (;;) {
    if (written == 1) return 0;
    if (written >= 0) error = EAGAIN;
    if (error != EINTR) {
      if (error != EAGAIN && error != EWOULDBLOCK) return error;
      if (!deadline) deadline = Clock::now() + wait;
      if (pollSaidWritable) {
        waitForDescriptor(-1, 0, std::min(*deadline, Clock::now() + retryPause));
        if (Clock::now() >= *deadline) return ETIMEDOUT;
      } else {
        pollSaidWritable = waitForDescriptor(fd, POLLOUT, *deadline);
        if (!pollSaidWritable) return ETIMEDOUT;
      }
    }
    signals::endIfTerminationRequested();
    written = put(fd, byte);
    error = errno;
  }
}

}  // namespace quimbrel::host
