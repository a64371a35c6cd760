// The network printer port against TCP servers of the test's own on the
// loopback interface.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "print/lpt1_port.h"
#include "print/print_job.h"
#include "print/socket_port.h"
#include "tests/support/job_bytes.h"
#include "tests/support/print_servers.h"

namespace quimbrel {
namespace {

using namespace std::chrono_literals;

// A socket bound to a free port on the loopback interface (127.0.0.1, or
// ::1 for IPv6); listening unless told not to. A receive buffer set here is
// what every accepted connection starts with.
struct LocalServer {
  explicit LocalServer(std::optional<int> backlog = 8, int family = AF_INET, int receiveBuffer = 0) {
    socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (family == AF_INET6) {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
    } else {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            (!backlog || ::listen(socket, *backlog) == 0);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                    : reinterpret_cast<sockaddr_in&>(address).sin_port);
    if (!bound && family == AF_INET) ADD_FAILURE() << "no local server";
  }
  ~LocalServer() { ::close(socket); }

  std::string address() const { return "127.0.0.1:" + std::to_string(port); }

  // The next connection, or -1 when none comes within two seconds.
  int accept() const {
    pollfd pending{socket, POLLIN, 0};
    if (::poll(&pending, 1, 2000) <= 0) return -1;
    return ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
  }

  bool hasPendingConnection() const {
    pollfd pending{socket, POLLIN, 0};
    return ::poll(&pending, 1, 0) > 0;
  }

  int socket = -1;
  bool bound = false;
  std::uint16_t port = 0;
};

// Reads until `limit` bytes have come, the peer closes, or two seconds pass.
std::string receive(int connection, std::size_t limit = std::string::npos) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < limit) {
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(connection, buffer, std::min(sizeof buffer, limit - bytes.size()), 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

const Settings settings{"COURIER", 1.0f, 12.0f};
const AddressBlock address = {"Printer Room", std::string(90, 'n'), "", "", "Z"};

const testing::EnvelopeJob job{
    .proportional = false,
    .emptyLines = 1,
    .marginText = " 12 ",
    .lines = {"Printer Room", std::string(80, 'n') + "\r\n" + std::string(10, 'n'), "", "", "Z"}};

std::string jobBytes() { return testing::jobBytes(job); }

TEST(SocketPort, TwoEnvelopesTravelOverOneConnectionOverIPv4AndIPv6) {
  for (const int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
    LocalServer server(8, family);
    if (!server.bound) {
      std::printf("no IPv6 loopback on this machine: the IPv6 case is not run\n");
      continue;
    }
    std::future<std::string> received = std::async(std::launch::async, [&server] {
      const int connection = server.accept();
      std::string bytes = receive(connection);  // until our half-close at the end
      ::close(connection);
      return bytes;
    });
    const std::string host = family == AF_INET ? "127.0.0.1" : "[::1]";
    const auto port = makePrinterPort("socket://" + host + ":" + std::to_string(server.port));
    PrinterChannel channel(*port);
    printEnvelope(settings, address, channel);
    printEnvelope(settings, address, channel);
    EXPECT_NO_THROW(channel.finish());
    EXPECT_EQ(received.get(), jobBytes() + jobBytes());
    EXPECT_FALSE(server.hasPendingConnection());
  }
}

// Waits until `bytes` more bytes wait unread in the connection's receive
// buffer, so the sender has handed over everything.
void waitForUnread(int connection, std::size_t bytes) {
  for (int tries = 0; tries < 2000; ++tries) {
    int unread = 0;
    if (::ioctl(connection, FIONREAD, &unread) == 0 && static_cast<std::size_t>(unread) >= bytes) return;
    std::this_thread::sleep_for(1ms);
  }
  ADD_FAILURE() << "the bytes never arrived";
}

// The port's end of a connection accepted here: the socket of this
// process whose own address is the connection's peer.
int senderOf(int connection) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  ::getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &length);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_storage own{};
    socklen_t ownLength = sizeof own;
    if (fd != connection && ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 &&
        ownLength == length && std::memcmp(&own, &peer, length) == 0) {
      return fd;
    }
  }
  return -1;
}

// Waits until the printer's kernel has acknowledged every byte the port
// handed over: on loopback it holds its acknowledgements back for 40 ms
// once the first few are out.
void waitUntilAcknowledged(int connection) {
  const int sender = senderOf(connection);
  for (int tries = 0; tries < 2000; ++tries) {
    int unacknowledged = 0;
    if (::ioctl(sender, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0) return;
    std::this_thread::sleep_for(1ms);
  }
  ADD_FAILURE() << "the bytes were never acknowledged";
}

// Once every byte that came has been acknowledged.
void resetConnection(int connection) {
  waitUntilAcknowledged(connection);
  const linger abortive{1, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  ::close(connection);
}

// A printer that reads part of what it was sent and then resets the
// connection: every byte was taken and acknowledged by the kernel, yet
// some never reached the printer. The run must not end as if all went
// well, nor connect again.
TEST(SocketPort, AResetAtAnyMomentAfterTheBytesWereHandedOverIsAnIoError) {
  const struct {
    const char* name;
    int envelopes;
    std::size_t readBeforeReset;
    Step step;
  } cases[] = {
      // The reset comes during the end of the envelope or the end of the run.
      {"100 bytes of the only envelope read", 1, 100, Step::SendResetE},
      // The reset is in before the second envelope starts.
      {"the whole first envelope read", 2, jobBytes().size(), Step::SendSpacing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer server;
    std::promise<void> firstEnvelopeDone;
    std::promise<void> resetDone;
    std::future<std::string> received = std::async(std::launch::async, [&] {
      const int connection = server.accept();
      std::string bytes = receive(connection, c.readBeforeReset);
      waitForUnread(connection, jobBytes().size() - c.readBeforeReset);
      if (c.envelopes == 2) firstEnvelopeDone.get_future().wait();
      resetConnection(connection);
      resetDone.set_value();
      return bytes;
    });
    std::optional<FatalError> failure;
    try {
      SocketPort port(server.address());
      PrinterChannel channel(port);
      printEnvelope(settings, address, channel);
      if (c.envelopes == 2) {
        firstEnvelopeDone.set_value();
        resetDone.get_future().wait();
        printEnvelope(settings, address, channel);
      }
      channel.finish();
    } catch (const FatalError& error) {
      failure = error;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 57);
    EXPECT_EQ(failure->step, c.step);
    EXPECT_EQ(received.get(), jobBytes().substr(0, c.readBeforeReset));
    EXPECT_FALSE(server.hasPendingConnection());
  }
}

// A printer whose receive window is full acknowledges nothing more: the
// envelope ends "not ready" after the byte wait, before the next question.
TEST(SocketPort, APrinterThatNeverAcknowledgesIsNotReadyAtTheEndOfTheEnvelope) {
  const LocalServer server(8, AF_INET, 1);  // the smallest receive buffer there is
  std::future<int> held = std::async(std::launch::async, [&server] { return server.accept(); });
  const Settings manyEmptyLines{"COURIER", 4000.0f, 12.0f};
  std::optional<FatalError> failure;
  try {
    SocketPort port(server.address(), 10s, 300ms);
    PrinterChannel channel(port);
    printEnvelope(manyEmptyLines, address, channel);
  } catch (const FatalError& error) {
    failure = error;
  }
  ::close(held.get());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, 24);
  EXPECT_EQ(failure->step, Step::SendResetE);
}

// Hands bytes to the real port, but holds byte `at` until `ready` is set,
// so the server's reset has arrived before that byte is sent; `started`
// is told once the job has started.
struct HeldBackPort : PrinterPort {
  HeldBackPort(PrinterPort& port, std::size_t at, std::shared_future<void> ready, std::promise<void>* started = nullptr)
      : port(port), at(at), ready(std::move(ready)), started(started) {}
  std::optional<DeviceFault> open() override { return port.open(); }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    if (written++ == at) ready.wait();
    return port.writeByte(byte);
  }
  std::optional<DeviceFault> startJob() override {
    const std::optional<DeviceFault> fault = port.startJob();
    if (started != nullptr) started->set_value();
    return fault;
  }
  std::optional<DeviceFault> endJob() override { return port.endJob(); }
  void close() override { port.close(); }
  std::optional<DeviceFault> finish() override { return port.finish(); }
  std::optional<std::uint64_t> faultByteInJob() const override { return port.faultByteInJob(); }

  PrinterPort& port;
  std::size_t at;
  std::shared_future<void> ready;
  std::promise<void>* started;
  std::size_t written = 0;
};

// A printer that resets the connection in the middle of a job: the bytes
// before the first one it did not acknowledge were sent, and the failure
// is that byte's, however many more the kernel took meanwhile. One that
// closes each connection as it accepts it, seen over a network, has
// closed before the first byte comes, which it answers with a reset: it
// acknowledged nothing, and the failure is in the spacing command.
TEST(SocketPort, AResetMidJobIsAnIoErrorAtTheFirstByteNotAcknowledged) {
  const struct {
    const char* name;
    std::size_t taken;  // before the printer's close (a reset when bytes are unread)
  } cases[] = {{"closed as it accepted", 0}, {"reset after 100 bytes", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServer server;
    std::promise<void> started;
    std::promise<void> resetDone;
    std::future<std::string> received = std::async(std::launch::async, [&] {
      const int connection = server.accept();
      started.get_future().wait();
      std::string bytes = receive(connection, c.taken);
      resetConnection(connection);
      resetDone.set_value();
      return bytes;
    });
    SocketPort socketPort(server.address());
    HeldBackPort port(socketPort, c.taken, resetDone.get_future().share(), &started);
    std::optional<FatalError> failure;
    try {
      PrinterChannel channel(port);
      printEnvelope(settings, address, channel);
    } catch (const FatalError& error) {
      failure = error;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 57);
    EXPECT_EQ(failure->step, testing::stepsOf(testing::jobSegments(job))[c.taken]);
    EXPECT_EQ(socketPort.faultByteInJob(), c.taken);
    EXPECT_EQ(received.get(), jobBytes().substr(0, c.taken));
  }
}

TEST(SocketPort, APrinterThatClosedBetweenEnvelopesGetsTheNextOnANewConnection) {
  LocalServer server;
  std::promise<void> firstClosed;
  std::future<std::pair<std::string, std::string>> received = std::async(std::launch::async, [&] {
    const int first = server.accept();
    std::string firstBytes = receive(first, jobBytes().size());
    ::close(first);
    firstClosed.set_value();
    const int second = server.accept();
    std::string secondBytes = receive(second);
    ::close(second);
    return std::pair{firstBytes, secondBytes};
  });
  {
    SocketPort port(server.address());
    PrinterChannel channel(port);
    printEnvelope(settings, address, channel);
    firstClosed.get_future().wait();
    printEnvelope(settings, address, channel);
  }
  const auto [first, second] = received.get();
  EXPECT_EQ(first, jobBytes());
  EXPECT_EQ(second, jobBytes());
}

TEST(SocketPort, ARefusedConnectionIsUnavailableAtTheSpacingStep) {
  const LocalServer bound(std::nullopt);  // bound, never listening: connections are refused
  SocketPort port(bound.address());
  try {
    PrinterChannel channel(port);
    printEnvelope(settings, address, channel);
    ADD_FAILURE() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 68);
    EXPECT_EQ(error.step, Step::SendSpacing);
  }
}

TEST(SocketPort, APrinterThatDoesNotAnswerIsNotReady) {
  const testing::LocalListener silent(testing::LocalListener::Queue::Full);
  SocketPort port(silent.address(), 200ms);
  EXPECT_EQ(port.open(), DeviceFault::NotReady);
  ASSERT_TRUE(port.faultCause());
  EXPECT_EQ(port.faultCause()->failure, Failure::PrinterNotReady);
}

TEST(SocketPort, AMalformedAddressIsUnavailable) {
  for (const char* redirection : {"socket://", "socket://:9100", "socket://host name", "socket://printer:0",
                                  "socket://printer:65536", "socket://printer:91a0", "socket://printer:"}) {
    EXPECT_EQ(makePrinterPort(redirection)->open(), DeviceFault::Unavailable) << redirection;
  }
}

TEST(NetworkAddress, TakesAHostAndADecimalPort) {
  const struct {
    const char* text;
    std::optional<std::pair<const char*, const char*>> parsed;
  } cases[] = {
      {"printer", std::pair{"printer", "9100"}},
      {"10.0.0.7:515", std::pair{"10.0.0.7", "515"}},
      {"printer.example:1", std::pair{"printer.example", "1"}},
      {"printer:65535", std::pair{"printer", "65535"}},
      {"printer:09100", std::pair{"printer", "09100"}},
      {"[::1]:9100", std::pair{"::1", "9100"}},
      {"[::1]", std::pair{"::1", "9100"}},
      {"[fe80::1%eth0]:631", std::pair{"fe80::1%eth0", "631"}},
      {"[::1", std::nullopt},
      {"[::1]9100", std::nullopt},
      {"[]:9100", std::nullopt},
      {"[::1]:", std::nullopt},
      {"::1", std::nullopt},
      {"", std::nullopt},
      {":9100", std::nullopt},
      {"printer:", std::nullopt},
      {"printer:0", std::nullopt},
      {"printer:65536", std::nullopt},
      {"printer:123456", std::nullopt},
      {"printer:+91", std::nullopt},
      {"printer:9100:1", std::nullopt},
      {"two words", std::nullopt},
      {"tab\there", std::nullopt},
      {"new\nline", std::nullopt},
      {"del\x7F", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<NetworkAddress> parsed = parseNetworkAddress(c.text);
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->host, c.parsed->first);
      EXPECT_EQ(parsed->port, c.parsed->second);
    }
  }
}

}  // namespace
}  // namespace quimbrel
