#include "print/socket_port.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace quimbrel {
namespace {

constexpr std::string_view defaultPrinterPort = "9100";

// After the job the printer closes its side; waiting for that, and reading
// what it says meanwhile, keeps our close from resetting the connection
// before the printer has read the last bytes.
constexpr std::chrono::seconds peerCloseWait{2};

// What a printer sends back is not needed; a bound keeps a talkative one
// from holding the job up.
constexpr int maxDiscardedChunks = 64;

bool isHostByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7F;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

ssize_t sendToPeer(int fd, std::uint8_t byte) { return ::send(fd, &byte, 1, MSG_NOSIGNAL); }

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

// The printer has closed (or reset) the connection: reading gives its end.
bool peerHasClosed(int fd) {
  pollfd pending{fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&pending, 1, 0) <= 0) return false;
  char discarded[512];
  for (int chunk = 0; chunk < maxDiscardedChunks; ++chunk) {
    const ssize_t n = ::recv(fd, discarded, sizeof discarded, MSG_DONTWAIT);
    if (n == 0) return true;
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
  return false;
}

// Never throws: it runs from the channel's destructor. A signal ends the wait.
void waitForPeerToClose(int fd) {
  const host::Clock::time_point deadline = host::Clock::now() + peerCloseWait;
  char discarded[512];
  for (int chunk = 0; chunk < maxDiscardedChunks; ++chunk) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, host::pollTimeout(deadline)) <= 0) return;
    if (::recv(fd, discarded, sizeof discarded, MSG_DONTWAIT) <= 0) return;
  }
}

}  // namespace

std::optional<NetworkAddress> parseNetworkAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  NetworkAddress address{std::string(text.substr(0, colon)),
                         std::string(colon == std::string_view::npos ? defaultPrinterPort : text.substr(colon + 1))};
  if (address.host.empty() || !std::all_of(address.host.begin(), address.host.end(), isHostByte)) return std::nullopt;
  if (address.port.empty() || address.port.size() > 5) return std::nullopt;
  if (!std::all_of(address.port.begin(), address.port.end(), isDigit)) return std::nullopt;
  int number = 0;
  std::from_chars(address.port.data(), address.port.data() + address.port.size(), number);
  if (number < 1 || number > 65535) return std::nullopt;
  return address;
}

SocketPort::SocketPort(std::string address, std::chrono::milliseconds connectWait,
                       std::chrono::milliseconds byteWait)
    : address_(std::move(address)), connectWait_(connectWait), byteWait_(byteWait) {}

std::optional<DeviceFault> SocketPort::open() { return connect(); }

// Every address the name resolves to is tried within one connect wait. A
// name that does not resolve, a refusal or an unreachable network leave
// the printer unavailable; silence until the deadline is "not ready".
std::optional<DeviceFault> SocketPort::connect() {
  const std::optional<NetworkAddress> address = parseNetworkAddress(address_);
  if (!address) {
    cause_ = Cause{Failure::PrinterAddress, printerName()};
    return DeviceFault::Unavailable;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failure = ::getaddrinfo(address->host.c_str(), address->port.c_str(), &hints, &found)) {
    cause_ = Cause{Failure::PrinterOpen, printerName(), midSentence(::gai_strerror(failure))};
    return DeviceFault::Unavailable;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

  const host::Clock::time_point deadline = host::Clock::now() + connectWait_;
  int error = 0;
  for (const addrinfo* candidate = found; candidate != nullptr && error != ETIMEDOUT;
       candidate = candidate->ai_next) {
    error = connectWithin(*candidate, deadline, socket_);
    if (error == 0) return std::nullopt;
  }
  return failed(host::HostCall::Connect, error);
}

std::optional<DeviceFault> SocketPort::writeByte(std::uint8_t byte) {
  const int error = host::handOverByte(socket_.get(), byte, byteWait_, sendToPeer);
  if (error == 0) return std::nullopt;
  return failed(host::HostCall::Write, error);
}

DeviceFault SocketPort::failed(host::HostCall call, int error) {
  cause_ = host::causeForErrno(call, error, printerName());
  return host::faultForErrno(call, error);
}

std::string SocketPort::printerName() const { return "socket://" + address_; }

std::optional<Cause> SocketPort::faultCause() const { return cause_; }

std::optional<DeviceFault> SocketPort::startJob() {
  if (socket_ && !peerHasClosed(socket_.get())) return std::nullopt;
  socket_.reset();
  return connect();
}

void SocketPort::close() {
  if (!socket_) return;
  ::shutdown(socket_.get(), SHUT_WR);
  waitForPeerToClose(socket_.get());
  socket_.reset();
}

}  // namespace quimbrel
