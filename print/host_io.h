#pragma once
// Host plumbing shared by the printer ports: an owned descriptor, the one
// table from errno to DeviceFault, and the bounded wait for a byte. Only the
// port implementations include this.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <sys/types.h>

#include "errors/cause.h"
#include "errors/device_fault.h"
#include "errors/signals.h"

namespace quimbrel::host {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// The host call whose errno is being read: the same errno means different
// things when opening a device, connecting to a network printer and
// writing.
enum class HostCall { Open, Connect, Write };

DeviceFault faultForErrno(HostCall call, int error);
// The user's words for the same failure on `printer` (as LPT1 names it).
Cause causeForErrno(HostCall call, int error, std::string printer);

// A thread for work beside the main flow. The signals stay with the main
// thread, whose waits watch for them.
std::thread startWithSignalsBlocked(std::function<void()> work);

// The time left until the deadline, as poll takes it (at most a minute:
// callers loop until their deadline).
int pollTimeout(Clock::time_point deadline);

// Waits until `fd` reports one of `events` (or an error) or the deadline
// passes; true when the descriptor has something to report. A requested
// termination ends the wait with QuietEnding.
bool waitForDescriptor(int fd, short events, Clock::time_point deadline);

// Hands the byte at `byte` over with `put` (write or send), retrying short
// writes, EINTR and EAGAIN until `wait` has passed. Returns 0 when the byte
// was taken, ETIMEDOUT when it was not taken in time, or the errno of the
// failure. The byte is passed where it lies, as write() takes it.
using PutByte = ssize_t (*)(int fd, const std::uint8_t* byte);
// The rest of handOverByte once `put` has refused the byte: `written` and
// `error` are that first attempt's result and errno.
int handOverRefusedByte(int fd, const std::uint8_t* byte, std::chrono::milliseconds wait, PutByte put, ssize_t written,
                        int error);
// Inline: a byte taken at once, the common case, costs no more than `put`.
inline int handOverByte(int fd, const std::uint8_t* byte, std::chrono::milliseconds wait, PutByte put) {
  signals::endIfTerminationRequested();
  const ssize_t written = put(fd, byte);
  if (written == 1) return 0;
  return handOverRefusedByte(fd, byte, wait, put, written, errno);
}

}  // namespace quimbrel::host
