// A network printer end to end: a reset between two envelopes or at the
// end of the run is reported like any printer failure, never taken for a
// delivery; and a termination request ends the program at once while it
// looks the printer's name up, waits for the connection or for the print
// server's answer.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_test.h"
#include "tests/support/print_servers.h"

namespace quimbrel::e2e {
namespace {

using namespace std::chrono_literals;

// A raw printer on loopback for one connection: it reads everything, and
// resets the connection (a close that drops what is unread, with SO_LINGER
// 0) when told to, or as soon as the program closes its side.
class ResettingPrinter {
 public:
  ResettingPrinter() : listener_(testing::LocalListener::Queue::Open) {
    thread_ = std::thread([this] { serve(); });
  }
  ~ResettingPrinter() {
    resetNow();
    thread_.join();
  }

  std::string uri() const { return "socket://" + listener_.address(); }

  // The bytes so far, after waiting (at most five seconds) until there are
  // at least `count`.
  std::string received(std::size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait_for(hold, 5s, [&] { return bytes_.size() >= count; });
    return bytes_;
  }

  void resetNow() {
    const std::lock_guard<std::mutex> hold(mutex_);
    resetAsked_ = true;
  }

 private:
  void serve() {
    const int connection = acceptWithin(10s);
    if (connection < 0) return;
    char buffer[4096];
    for (;;) {
      {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (resetAsked_) break;
      }
      pollfd readable{connection, POLLIN, 0};
      if (::poll(&readable, 1, 10) <= 0) continue;
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;  // the program's half-close, or its end
      const std::lock_guard<std::mutex> hold(mutex_);
      bytes_.append(buffer, static_cast<std::size_t>(n));
      changed_.notify_all();
    }
    const linger abortive{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(connection);
  }

  int acceptWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (resetAsked_) return -1;
      }
      pollfd pending{listener_.socket(), POLLIN, 0};
      if (::poll(&pending, 1, 10) > 0) return ::accept4(listener_.socket(), nullptr, nullptr, SOCK_CLOEXEC);
    }
    return -1;
  }

  testing::LocalListener listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  bool resetAsked_ = false;
  std::thread thread_;
};

const std::string brokenConnection =
    "printer socket://127\\.0\\.0\\.1:[0-9]+ broke the connection \\(connection reset by peer\\): the envelope "
    "may not have printed whole";

class NetworkPrinterTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  PtySession& startPrintingTo(const std::string& printer) {
    LaunchOptions options = programOptions();
    options.environment["LPT1"] = printer;
    return startProgram(options);
  }

  static void expectReport(PtySession& s, const std::string& message, const std::regex& lowestRowShown,
                           const std::string& cause) {
    s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
    EXPECT_NE(rowMatching(s.screen(), std::regex("^" + reportLine(message))), 0) << s.describe();
    expectEndAfterKey(s);
    expectCauseBelow(s, lowestRowShown, causePattern(cause));
  }
};

// The first envelope was acknowledged whole; the reset that comes before
// the second is an I/O error at its first byte, not a reason to connect
// again and print it.
TEST_F(NetworkPrinterTest, AResetBetweenEnvelopesIsReportedAtTheNextOne) {
  ResettingPrinter printer;
  PtySession& s = startPrintingTo(printer.uri());
  typeAddress(s, sampleAddress);
  press(s, "y");
  waitForAnotherEnvelope(s);
  EXPECT_EQ(printable(printer.received(sampleJob.size())), printable(sampleJob));
  printer.resetNow();
  press(s, "y");
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "a fresh form");
  typeAddress(s, sampleAddress);
  s.type("y");
  expectReport(s, "Device I/O error", instructionLine, brokenConnection);
  EXPECT_EQ(printable(printer.received(0)), printable(sampleJob));
}

// The program's last word to the printer is its half-close; a printer that
// answers it with a reset may have dropped bytes, and that is reported as
// any fatal error is, on the screen N has cleared.
TEST_F(NetworkPrinterTest, AResetAtTheEndOfTheRunIsReported) {
  ResettingPrinter printer;
  PtySession& s = startPrintingTo(printer.uri());
  typeAddress(s, sampleAddress);
  press(s, "y");
  waitForAnotherEnvelope(s);
  s.type("n");
  expectReport(s, "Device I/O error", std::regex(keyPrompt), brokenConnection);
  EXPECT_EQ(printable(printer.received(sampleJob.size())), printable(sampleJob));
}

// The real program through a print server's queue: each envelope is a job
// of its own, handed over as soon as it is confirmed, so it reaches the
// printer whole while the program waits at the next question.
TEST_F(NetworkPrinterTest, EachEnvelopeThroughAQueueIsAJobThatReachesThePrinterWhole) {
  testing::LoopbackPrinter printer;
  testing::PrivatePrintServer server;
  ASSERT_EQ(server.failure(), "");
  ASSERT_TRUE(server.addRawQueue("office", printer.uri()));
  LaunchOptions options = programOptions();
  options.environment["LPT1"] = "cups:office";
  options.environment["CUPS_SERVER"] = server.address();
  options.environment["HOME"] = directory().string();
  PtySession& s = startProgram(options);
  const Address second = {"Bo Example", "2 High Street", "Shelbyville", "", "USA"};
  std::size_t envelopes = 0;
  for (const Address& address : {sampleAddress, second}) {
    typeAddress(s, address);
    press(s, "y");
    waitForAnotherEnvelope(s);
    const std::vector<std::string> jobs = printer.jobs(++envelopes, 20s);
    ASSERT_EQ(jobs.size(), envelopes);
    EXPECT_EQ(printable(jobs.back()), printable(usualJob(address)));
    press(s, envelopes == 1 ? "y" : "n");
    if (envelopes == 1) s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "a fresh form");
  }
  expectTerminalAsFound(s, s.waitForExit());
}

class LoginTest : public NetworkPrinterTest, public ::testing::WithParamInterface<testing::HostileIppServer::Answer> {};

// The library's own prompt for a password would come into the form and
// read what is typed there, for a server that asked over plain HTTP: no
// prompt comes, nothing is sent to the server, and the report says how
// to reach such a printer.
TEST_P(LoginTest, APrinterThatAsksForALoginIsUnavailableWithoutAPrompt) {
  testing::HostileIppServer server(GetParam());
  // Where the library looks for the local print server's certificates,
  // root's among them, which the printer must not get either.
  std::filesystem::create_directories(directory() / "state/certs");
  writeFile("state/certs/0", "0123456789abcdef0123456789abcdef");
  LaunchOptions options = programOptions();
  options.environment["LPT1"] = server.uri();
  options.environment["CUPS_STATEDIR"] = (directory() / "state").string();
  PtySession& s = startProgram(options);
  typeAddress(s, sampleAddress);
  s.type("y");
  expectReport(s, "Device unavailable", instructionLine,
               "printer ipp://127\\.0\\.0\\.1:[0-9]+/ipp/print asks for a login, which this program never gives "
               "\\(\"Unauthorized\"\\): ask the administrator for a queue of the local print server that prints "
               "to it, and set LPT1=cups:QUEUE");
  EXPECT_EQ(textFrom(s.screen(), 1).find("assword"), std::string::npos) << s.describe();
  EXPECT_FALSE(server.sawCredentials());
}

INSTANTIATE_TEST_SUITE_P(Network, LoginTest,
                         ::testing::Values(testing::HostileIppServer::Answer::BasicLogin,
                                           testing::HostileIppServer::Answer::NegotiateLogin,
                                           testing::HostileIppServer::Answer::LocalLogin),
                         [](const auto& info) {
                           using Answer = testing::HostileIppServer::Answer;
                           return info.param == Answer::BasicLogin       ? "Basic"
                                  : info.param == Answer::NegotiateLogin ? "Negotiate"
                                                                         : "Local";
                         });

// Whether this machine lets the tests give a program a mount namespace of
// its own (root, and a kernel or container that allows it).
bool mountNamespacesAvailable() {
  static const bool available = ::geteuid() == 0 && std::system("/usr/bin/unshare --mount /bin/true 2>/dev/null") == 0;
  return available;
}

// A name look-up that never answers: the hosts file the resolver reads
// first is a FIFO without a writer, in a mount namespace of the program's
// own, so nothing else on the machine sees it.
LaunchOptions withHangingNameLookUp(LaunchOptions options, const std::filesystem::path& folder) {
  const std::filesystem::path hosts = folder / "hosts";
  ::mkfifo(hosts.c_str(), 0600);
  std::vector<std::string> command = {
      "/usr/bin/unshare", "--mount", "sh", "-c", "mount --bind \"$0\" /etc/hosts && exec \"$@\"", hosts.string()};
  command.insert(command.end(), options.command.begin(), options.command.end());
  options.command = command;
  options.environment["LPT1"] = "socket://printer-behind-a-silent-name-server:9100";
  return options;
}

// The look-up shares the connect wait of 10 seconds: without a signal the
// job ends as a printer that does not answer.
TEST_F(NetworkPrinterTest, ANameLookUpWithoutAnAnswerEndsAtTheConnectWait) {
  if (!mountNamespacesAvailable()) GTEST_SKIP() << "no mount namespace of its own can be made here";
  PtySession& s = startProgram(withHangingNameLookUp(programOptions(), directory()));
  typeAddress(s, sampleAddress);
  s.type("y");
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt", 15s);
  EXPECT_NE(rowMatching(s.screen(), std::regex("^" + reportLine("Device timeout"))), 0) << s.describe();
  expectEndAfterKey(s);
  expectCauseBelow(s, instructionLine,
                   causePattern("printer socket://printer-behind-a-silent-name-server:9100: the name look-up had no "
                                "answer in time: is a name server reachable\\?"));
}

struct BlockingPoint {
  std::string name;
  // A name look-up that never answers (of a raw printer, or of the print
  // server), a connection to a printer that never answers, a print server
  // that takes the connection and never answers a request, or an IPP
  // printer that answers every request with a redirect (301 to a closed
  // port, 307 to another port), which the library sends again without end,
  // or an ipps:// printer that takes the connection and never answers the
  // TLS handshake.
  enum class Kind {
    NameLookUp,
    PrintServerNameLookUp,
    Connect,
    PrintServerAnswer,
    RedirectLoop,
    RedirectElsewhere,
    TlsHandshake
  } kind;
};

struct SignalCase {
  BlockingPoint point;
  int signal;
  friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.point.name << " " << c.signal; }
};

int threadsOf(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code failed;
  int count = 0;
  for (std::filesystem::directory_iterator task(tasks, failed), end; !failed && task != end; task.increment(failed)) {
    ++count;
  }
  return count;
}

class BlockedSignalTest : public NetworkPrinterTest, public ::testing::WithParamInterface<SignalCase> {};

// Each ends the program quietly, long before the 10-second wait would
// have: the terminal as found, nothing more shown. The time from the
// signal to the end is printed for the record.
TEST_P(BlockedSignalTest, EndsTheProgramQuietly) {
  const SignalCase& c = GetParam();
  const bool nameLookUp =
      c.point.kind == BlockingPoint::Kind::NameLookUp || c.point.kind == BlockingPoint::Kind::PrintServerNameLookUp;
  if (nameLookUp && !mountNamespacesAvailable()) GTEST_SKIP() << "no mount namespace of its own can be made here";
  const bool printServer = c.point.kind == BlockingPoint::Kind::PrintServerAnswer ||
                           c.point.kind == BlockingPoint::Kind::PrintServerNameLookUp;
  const bool tls = c.point.kind == BlockingPoint::Kind::TlsHandshake;
  const testing::LocalListener silent(printServer || tls ? testing::LocalListener::Queue::Open
                                                         : testing::LocalListener::Queue::Full);
  LaunchOptions options = programOptions();
  options.environment["LPT1"] = "socket://" + silent.address();
  if (nameLookUp) options = withHangingNameLookUp(options, directory());
  if (printServer) {
    options.environment["LPT1"] = "cups:envelopes";
    options.environment["CUPS_SERVER"] = nameLookUp ? "print-server-behind-a-silent-name-server:631" : silent.address();
    options.environment["HOME"] = directory().string();
  }
  if (tls) options.environment["LPT1"] = "ipps://" + silent.address() + "/ipp/print";
  std::optional<testing::HostileIppServer> redirecting;
  if (c.point.kind == BlockingPoint::Kind::RedirectLoop || c.point.kind == BlockingPoint::Kind::RedirectElsewhere) {
    redirecting.emplace(c.point.kind == BlockingPoint::Kind::RedirectLoop
                            ? testing::HostileIppServer::Answer::RedirectLoop
                            : testing::HostileIppServer::Answer::RedirectElsewhere);
    options.environment["LPT1"] = redirecting->uri();
  }
  PtySession& s = startProgram(options);
  typeAddress(s, sampleAddress);
  press(s, "y");
  ASSERT_TRUE(s.running());
  if (redirecting) s.waitFor([&] { return redirecting->requests() > 1; }, "the requests sent again");
  // The look-up runs on a thread of its own.
  if (nameLookUp) s.waitFor([&] { return threadsOf(s.pid()) == 2; }, "the resolver thread");
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(s.pid(), c.signal);
  const ExitStatus status = s.waitForExit(3s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  std::printf("signal case | %s | %s | %lld ms\n", c.point.name.c_str(), ::sigabbrev_np(c.signal),
              static_cast<long long>(took.count()));
  expectTerminalAsFound(s, status);
  EXPECT_FALSE(showsKeyPrompt(s.screen()));
}

const BlockingPoint lookUp{"NameLookUp", BlockingPoint::Kind::NameLookUp};
const BlockingPoint connecting{"Connect", BlockingPoint::Kind::Connect};
const BlockingPoint printServer{"PrintServerAnswer", BlockingPoint::Kind::PrintServerAnswer};
const BlockingPoint printServerLookUp{"PrintServerNameLookUp", BlockingPoint::Kind::PrintServerNameLookUp};
const BlockingPoint redirectLoop{"RedirectLoop", BlockingPoint::Kind::RedirectLoop};
const BlockingPoint redirectElsewhere{"RedirectElsewhere", BlockingPoint::Kind::RedirectElsewhere};
const BlockingPoint tlsHandshake{"TlsHandshake", BlockingPoint::Kind::TlsHandshake};

INSTANTIATE_TEST_SUITE_P(Network, BlockedSignalTest,
                         ::testing::Values(SignalCase{lookUp, SIGTERM}, SignalCase{lookUp, SIGHUP},
                                           SignalCase{lookUp, SIGQUIT}, SignalCase{connecting, SIGTERM},
                                           SignalCase{connecting, SIGHUP}, SignalCase{connecting, SIGQUIT},
                                           SignalCase{printServer, SIGTERM}, SignalCase{printServer, SIGHUP},
                                           SignalCase{printServer, SIGQUIT}, SignalCase{printServerLookUp, SIGTERM},
                                           SignalCase{printServerLookUp, SIGHUP},
                                           SignalCase{printServerLookUp, SIGQUIT}, SignalCase{redirectLoop, SIGTERM},
                                           SignalCase{redirectLoop, SIGHUP}, SignalCase{redirectLoop, SIGQUIT},
                                           SignalCase{redirectElsewhere, SIGTERM}, SignalCase{tlsHandshake, SIGTERM},
                                           SignalCase{tlsHandshake, SIGHUP}),
                         [](const auto& info) { return info.param.point.name + ::sigabbrev_np(info.param.signal); });

}  // namespace
}  // namespace quimbrel::e2e
