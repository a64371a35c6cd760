#include "print/socket_port.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "errors/signals.h"
#include "print/name_lookup.h"

namespace quimbrel {
namespace {

constexpr std::string_view defaultPrinterPort = "9100";

// At the end of the run the printer closes its side after our half-close;
// waiting for that keeps our close from resetting the connection while the
// printer still has bytes to read, and shows a reset it answers with.
constexpr std::chrono::seconds peerCloseWait{2};

// What a printer sends back is not needed; a bound keeps a talkative one
// from holding the job up.
constexpr int maxDiscardedChunks = 64;

// The acknowledgements are looked for at growing intervals: at once on a
// loopback or a local network, within a few round trips elsewhere.
constexpr std::chrono::milliseconds firstAckPause{1};
constexpr std::chrono::milliseconds longestAckPause{50};

bool isHostByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7F;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

ssize_t sendToPeer(int fd, const std::uint8_t* byte) { return ::send(fd, byte, 1, MSG_NOSIGNAL); }

// Returns 0 with `connected` set, or the errno of the failure (ETIMEDOUT
// when the printer did not answer before the deadline).
int connectWithin(const addrinfo& address, host::Clock::time_point deadline, host::FileDescriptor& connected) {
  host::FileDescriptor socket(
      ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (!socket) return errno;
  if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return errno;
    if (!host::waitForDescriptor(socket.get(), POLLOUT, deadline)) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    if (error != 0) return error;
  }
  connected = std::move(socket);
  return 0;
}

// What the printer's side has done, seen without waiting: still open, an
// orderly close (the end of the stream), or a reset with its errno. What it
// sent meanwhile is read and dropped.
struct Peer {
  enum class State { Open, Closed, Reset };
  State state;
  int error = 0;
};

Peer peerNow(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return {Peer::State::Reset, errno};
  if (error != 0) return {Peer::State::Reset, error};
  char discarded[512];
  for (int chunk = 0; chunk < maxDiscardedChunks; ++chunk) {
    const ssize_t n = ::recv(fd, discarded, sizeof discarded, MSG_DONTWAIT);
    if (n == 0) return {Peer::State::Closed};
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {Peer::State::Open};
      return {Peer::State::Reset, errno};
    }
  }
  return {Peer::State::Open};
}

// Bytes sent that the printer's side has not acknowledged yet.
int unacknowledgedBytes(int fd) {
  int bytes = 0;
  return ::ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

// Of the `handedOver` bytes, those the printer's side has acknowledged.
// The kernel's count (which takes the connection's SYN for one byte) stays
// after a reset, when the queue of unacknowledged bytes is gone; a kernel
// without it leaves the queue, while the connection lasts.
std::uint64_t acknowledgedBytes(int fd, std::uint64_t handedOver) {
  tcp_info info{};
  socklen_t length = sizeof info;
  constexpr socklen_t withCount = offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && length >= withCount) {
    return std::min<std::uint64_t>(info.tcpi_bytes_acked > 0 ? info.tcpi_bytes_acked - 1 : 0, handedOver);
  }
  const int unacknowledged = unacknowledgedBytes(fd);
  return unacknowledged < 0 ? handedOver : handedOver - std::min<std::uint64_t>(unacknowledged, handedOver);
}

// Never throws: it also runs from the channel's destructor. A termination
// request ends the wait.
Peer waitForPeerToClose(int fd) {
  const host::Clock::time_point deadline = host::Clock::now() + peerCloseWait;
  bool watchWake = true;
  for (;;) {
    const Peer peer = peerNow(fd);
    if (peer.state != Peer::State::Open || signals::terminationRequested() || host::Clock::now() >= deadline) {
      return peer;
    }
    pollfd watched[2] = {{fd, POLLIN | POLLRDHUP, 0}, {watchWake ? signals::wakeFd() : -1, POLLIN, 0}};
    if (::poll(watched, 2, host::pollTimeout(deadline)) > 0 && watched[1].revents != 0) watchWake = false;
  }
}

}  // namespace

std::optional<NetworkAddress> parseNetworkAddress(std::string_view text) {
  std::string_view host = text;
  std::string_view rest;
  if (text.starts_with('[')) {
    const std::size_t closing = text.find(']');
    if (closing == std::string_view::npos) return std::nullopt;
    host = text.substr(1, closing - 1);
    rest = text.substr(closing + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    rest = text.substr(colon);
  }
  NetworkAddress address{std::string(host), std::string(rest.empty() ? defaultPrinterPort : rest.substr(1))};
  if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), isHostByte)) return std::nullopt;
  if (address.port.empty() || address.port.size() > 5) return std::nullopt;
  if (!std::all_of(address.port.begin(), address.port.end(), isDigit)) return std::nullopt;
  int number = 0;
  std::from_chars(address.port.data(), address.port.data() + address.port.size(), number);
  if (number < 1 || number > 65535) return std::nullopt;
  return address;
}

SocketPort::SocketPort(std::string address, std::chrono::milliseconds connectWait, std::chrono::milliseconds byteWait)
    : address_(std::move(address)), connectWait_(connectWait), byteWait_(byteWait) {}

std::optional<DeviceFault> SocketPort::open() { return connect(); }

// The look-up and every address the name resolves to share one connect
// wait. A name that does not resolve, a refusal or an unreachable network
// leave the printer unavailable; silence until the deadline is "not ready".
std::optional<DeviceFault> SocketPort::connect() {
  const std::optional<NetworkAddress> address = parseNetworkAddress(address_);
  if (!address) {
    cause_ = Cause{Failure::PrinterAddress, printerName()};
    return DeviceFault::Unavailable;
  }
  const host::Clock::time_point deadline = host::Clock::now() + connectWait_;
  const host::AddressList addresses = host::lookUpStreamAddresses(address->host, address->port, deadline);
  if (addresses.timedOut) {
    cause_ = Cause{Failure::PrinterNameLookup, printerName()};
    return DeviceFault::NotReady;
  }
  if (!addresses.first) {
    cause_ = Cause{Failure::PrinterOpen, printerName(), midSentence(addresses.failure)};
    return DeviceFault::Unavailable;
  }
  int error = 0;
  for (const addrinfo* candidate = addresses.first.get(); candidate != nullptr && error != ETIMEDOUT;
       candidate = candidate->ai_next) {
    error = connectWithin(*candidate, deadline, socket_);
    if (error == 0) {
      handedOver_ = 0;
      return std::nullopt;
    }
  }
  return failed(host::HostCall::Connect, error);
}

// The last envelope was acknowledged whole, so a printer that has closed
// its side since then in order has every byte: it gets the next envelope on
// a new connection. A reset may have thrown bytes away.
std::optional<DeviceFault> SocketPort::startJob() {
  const Peer peer = peerNow(socket_.get());
  if (peer.state == Peer::State::Reset) return reset(peer.error);
  if (peer.state == Peer::State::Closed) {
    socket_.reset();
    if (const std::optional<DeviceFault> fault = connect()) return fault;
  }
  jobStart_ = handedOver_;
  return std::nullopt;
}

std::optional<DeviceFault> SocketPort::writeByte(std::uint8_t byte) {
  const int error = host::handOverByte(socket_.get(), &byte, byteWait_, sendToPeer);
  if (error == 0) {
    ++handedOver_;
    return std::nullopt;
  }
  if (error == ECONNRESET || error == EPIPE) return resetDuringJob(error);
  return failed(host::HostCall::Write, error);
}

std::optional<DeviceFault> SocketPort::endJob() {
  const int fd = socket_.get();
  const host::Clock::time_point deadline = host::Clock::now() + byteWait_;
  std::chrono::milliseconds pause = firstAckPause;
  for (;;) {
    const Peer peer = peerNow(fd);
    if (peer.state == Peer::State::Reset) return resetDuringJob(peer.error);
    const int unacknowledged = unacknowledgedBytes(fd);
    if (unacknowledged < 0) return failed(host::HostCall::Write, errno);
    if (unacknowledged == 0) return std::nullopt;
    if (host::Clock::now() >= deadline) {
      cause_ = Cause{Failure::PrinterUnacknowledged, printerName(), std::to_string(unacknowledged)};
      return DeviceFault::NotReady;
    }
    // A reset or data wakes the wait at once; an end of stream stays
    // readable, so after it only the pause counts.
    const short events = peer.state == Peer::State::Open ? POLLIN : 0;
    host::waitForDescriptor(fd, events, std::min(deadline, host::Clock::now() + pause));
    pause = std::min(pause * 2, longestAckPause);
  }
}

void SocketPort::close() { finish(); }

std::optional<DeviceFault> SocketPort::finish() {
  if (!socket_) return std::nullopt;
  ::shutdown(socket_.get(), SHUT_WR);
  const Peer peer = waitForPeerToClose(socket_.get());
  socket_.reset();
  if (peer.state == Peer::State::Reset) return reset(peer.error);
  return std::nullopt;
}

DeviceFault SocketPort::failed(host::HostCall call, int error) {
  cause_ = host::causeForErrno(call, error, printerName());
  return host::faultForErrno(call, error);
}

// Bytes the kernel took may never have reached the printer.
DeviceFault SocketPort::reset(int error) {
  cause_ = Cause{Failure::PrinterConnectionLost, printerName(), systemText(error)};
  return DeviceFault::IoError;
}

DeviceFault SocketPort::resetDuringJob(int error) {
  const std::uint64_t acknowledged = acknowledgedBytes(socket_.get(), handedOver_);
  faultByte_ = acknowledged > jobStart_ ? acknowledged - jobStart_ : 0;
  return reset(error);
}

std::string SocketPort::printerName() const { return "socket://" + address_; }

std::optional<Cause> SocketPort::faultCause() const { return cause_; }

}  // namespace quimbrel
