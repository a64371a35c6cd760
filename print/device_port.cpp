#include "print/device_port.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "errors/abnormal_end.h"
#include "errors/signals.h"

namespace quimbrel {
namespace {

bool isCharacterDevice(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool ignorableIoctlRefusal() { return errno == ENOTTY || errno == EINVAL; }

// EIO tells only that the printer refused; its status lines tell why.
struct StatusFault {
  DeviceFault fault;
  Failure words;
};

StatusFault faultOfStatusLines(int fd) {
  int status = 0;
  if (::ioctl(fd, LPGETSTATUS, &status) != 0) return {DeviceFault::IoError, Failure::PrinterWrite};
  if (status & LP_POUTPA) return {DeviceFault::OutOfPaper, Failure::PrinterOutOfPaper};
  if (!(status & LP_PSELECD)) return {DeviceFault::NotReady, Failure::PrinterOffLine};
  if (!(status & LP_PERRORP)) return {DeviceFault::WriteFault, Failure::PrinterWriteFault};
  return {DeviceFault::IoError, Failure::PrinterWrite};
}

ssize_t writeToDevice(int fd, const std::uint8_t* byte) { return ::write(fd, byte, 1); }

// The terminal a descriptor leads to, by the number of the device behind
// it: /dev/tty, /dev/stdout and /dev/pts/N can all name one terminal.
std::optional<unsigned> terminalBehind(int fd) {
  unsigned device = 0;
  if (!::isatty(fd) || ::ioctl(fd, TIOCGDEV, &device) != 0) return std::nullopt;
  return device;
}

// The job's bytes would be drawn on the screen, and raw mode taken from
// under the form: the terminal of the standard streams or the controlling
// one is never a printer.
bool isOwnTerminal(int fd) {
  const std::optional<unsigned> device = terminalBehind(fd);
  if (!device) return false;
  for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (terminalBehind(own) == device) return true;
  }
  const host::FileDescriptor controlling(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return controlling && terminalBehind(controlling.get()) == device;
}

}  // namespace

DevicePort::DevicePort(std::string path, std::chrono::milliseconds byteWait)
    : path_(std::move(path)), byteWait_(byteWait) {}

DevicePort::~DevicePort() { close(); }

// Every byte must reach the printer unchanged: a terminal line goes raw (no
// LF to CR LF) and gets its modes back at the close, since whatever uses
// the line next (a console, a serial terminal) expects them; a parallel or
// USB printer reports its faults instead of having the driver retry them
// for ever.
bool DevicePort::prepareForRawBytes(int fd) {
  if (::isatty(fd)) {
    termios modes{};
    if (::tcgetattr(fd, &modes) != 0) return false;
    foundModes_ = std::make_unique<termios>(modes);
    abnormalEndRegistration_ = abnormal_end::keepModes(fd, modes);
    ::cfmakeraw(&modes);
    return ::tcsetattr(fd, TCSANOW, &modes) == 0;
  }
  return ::ioctl(fd, LPABORT, 1L) == 0 || ignorableIoctlRefusal();
}

// Non-blocking, so that neither the open (a serial line without carrier, a
// FIFO without reader) nor a byte can wait without bound. Nothing is
// created and nothing is written before the device is known to be one.
std::optional<DeviceFault> DevicePort::open() {
  host::FileDescriptor device(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!device) {
    const int error = errno;
    if (error == EINTR) signals::endIfTerminationRequested();
    return failed(host::HostCall::Open, error);
  }
  if (!isCharacterDevice(device.get())) {
    cause_ = Cause{Failure::PrinterNotADevice, path_};
    return DeviceFault::Unavailable;
  }
  if (isOwnTerminal(device.get())) {
    cause_ = Cause{Failure::PrinterIsOwnTerminal, path_};
    return DeviceFault::Unavailable;
  }
  device_ = std::move(device);
  if (!prepareForRawBytes(device_.get())) {
    cause_ = Cause{Failure::PrinterRawMode, path_, systemText(errno)};
    close();
    return DeviceFault::Unavailable;
  }
  return std::nullopt;
}

std::optional<DeviceFault> DevicePort::writeByte(std::uint8_t byte) {
  const int error = host::handOverByte(device_.get(), &byte, byteWait_, writeToDevice);
  if (error == 0) return std::nullopt;
  return writeFailed(error);
}

// The loop of writeByte without its call per byte, over the pieces of a
// job at once: a printer's bytes go through here, each written from where
// it lies, with what the loop needs held apart from the port.
std::optional<PieceFault> DevicePort::writePieces(std::span<const std::uint8_t> bytes,
                                                  std::span<const std::size_t> pieceEnds) {
  const int fd = device_.get();
  const std::chrono::milliseconds wait = byteWait_;
  const std::uint8_t* const first = bytes.data();
  const std::uint8_t* const end = first + bytes.size();
  for (const std::uint8_t* byte = first; byte != end; ++byte) {
    const int error = host::handOverByte(fd, byte, wait, writeToDevice);
    if (error != 0) [[unlikely]] {
      return PieceFault{pieceOfByte(pieceEnds, static_cast<std::size_t>(byte - first)), writeFailed(error)};
    }
  }
  return std::nullopt;
}

DeviceFault DevicePort::writeFailed(int error) {
  if (error == EIO) {
    const StatusFault status = faultOfStatusLines(device_.get());
    cause_ = Cause{status.words, path_, systemText(EIO)};
    return status.fault;
  }
  return failed(host::HostCall::Write, error);
}

DeviceFault DevicePort::failed(host::HostCall call, int error) {
  cause_ = host::causeForErrno(call, error, path_);
  return host::faultForErrno(call, error);
}

std::optional<Cause> DevicePort::faultCause() const { return cause_; }

// The bytes already written have been through the line's output
// processing, so the modes can change at once: waiting for the output to
// drain would hold the end on a line that has stopped taking bytes.
void DevicePort::close() {
  if (foundModes_ && device_) ::tcsetattr(device_.get(), TCSANOW, foundModes_.get());
  abnormal_end::release(abnormalEndRegistration_);
  abnormalEndRegistration_ = -1;
  foundModes_.reset();
  device_.reset();
}

}  // namespace quimbrel
