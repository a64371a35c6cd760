// The time from a termination signal to the program's end, at every point
// where it waits: the real program in the end-to-end harness's
// pseudo-terminal, its printer on a second one, the time taken from the
// kill() to the reaped exit.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/measures.h"
#include "bench/pty_program.h"
#include "tests/support/pty_session.h"
#include "tests/support/print_servers.h"
#include "tests/support/terminal_descriptions.h"

namespace quimbrel::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;

bool showsText(const PtySession& s, const std::string& text) {
  for (int row = 1; row <= s.screen().rows(); ++row) {
    if (s.screen().rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void awaitText(PtySession& s, const std::string& text) {
  s.waitUntil([&] { return showsText(s, text); }, text);
}

// What a run needs beside the program, set in its options (a server, a
// variable), and kept as long as the run lasts.
using RunNeeds = std::shared_ptr<void> (*)(testing::LaunchOptions& options);

std::shared_ptr<void> nothingMore(testing::LaunchOptions&) { return nullptr; }

// An IPP printer that answers every request with a redirect, which the
// print system's library sends again without end.
std::shared_ptr<void> redirectingPrinter(testing::LaunchOptions& options) {
  auto server = std::make_shared<testing::HostileIppServer>(testing::HostileIppServer::Answer::RedirectLoop);
  options.environment["LPT1"] = server->uri();
  return server;
}

// A terminal description of the user's own whose cursor address asks for
// a width of a billion (once 2.4 s of CPU a cursor move, with termination
// ignored): the program still starting.
std::shared_ptr<void> hostileDescription(testing::LaunchOptions& options) {
  const std::filesystem::path folder = options.workingDirectory / "terminfo";
  testing::compileDescription(folder, "quimbrel-hostile", {"cup=\\E[%i%p1%999999999d;%p2%dH"});
  options.environment["TERMINFO"] = folder.string();
  options.environment["TERM"] = "quimbrel-hostile";
  return nullptr;
}

void awaitFirstByte(PtySession& s) {
  s.waitFor([&] { return !s.terminalOutput().empty(); }, "the first byte");
}

// How a run gets to the point where it waits.
struct WaitingPoint {
  const char* name;
  bool withSettings;
  void (*reach)(PtySession& s);
  RunNeeds needs = nothingMore;
};

void awaitForm(PtySession& s) { awaitText(s, "#1 -----> "); }

void awaitConfirmation(PtySession& s) {
  awaitForm(s);
  s.type("Ada Example\r1 Main Street\rSpringfield\r\rUSA\r");
  awaitText(s, "OK to Print Y/N");
}

const WaitingPoint waitingPoints[] = {
    {"line entry", true, awaitForm},
    {"yes/no prompt", true, awaitConfirmation},
    {"printer wait", true,
     [](PtySession& s) {
       awaitConfirmation(s);
       s.holdPrinter();
       s.type("y");
       s.waitQuiet();
     }},
    {"stalled terminal", true,
     [](PtySession& s) {
       awaitForm(s);
       s.stallTerminal();
     }},
    {"IPP redirect loop", true,
     [](PtySession& s) {
       awaitConfirmation(s);
       s.type("y");
       s.waitQuiet();
     },
     redirectingPrinter},
    {"hostile description start", true, awaitFirstByte, hostileDescription},
    {"key prompt pause", false, [](PtySession& s) { s.waitFor([&] { return showsText(s, "Hit any key"); }, "it"); }},
    {"key prompt", false, [](PtySession& s) { awaitText(s, "Hit any key"); }},
};

struct TerminationSignal {
  const char* name;
  int number;
};

const TerminationSignal terminationSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

constexpr double exitBoundMs = 100.0;

// One run: to the point, the signal, the end; what it took in ms.
double timeToExit(const Setup& setup, const WaitingPoint& point, int signal) {
  testing::LaunchOptions options;
  options.command = {setup.program.string()};
  options.workingDirectory = point.withSettings ? setup.directory : setup.directory / "without-settings";
  options.printerLineRaw = false;
  const std::shared_ptr<void> kept = point.needs(options);
  PtySession s(options);
  point.reach(s);
  const Clock::time_point sent = Clock::now();
  ::kill(s.pid(), signal);
  const testing::ExitStatus status = s.waitForExit(3s);
  const double took = Milliseconds(Clock::now() - sent).count();
  if (!status.exited || status.code != 0) throw std::runtime_error(std::string("no quiet end at ") + point.name);
  return took;
}

}  // namespace

std::vector<Figure> terminationTimes(const Setup& setup) {
  std::filesystem::create_directories(setup.directory / "without-settings");
  // Each run costs up to a second of reaching its point; a few make the
  // median of each case.
  const int runs = std::max(5, setup.runs / 4);
  std::vector<Figure> figures;
  for (const WaitingPoint& point : waitingPoints) {
    for (const TerminationSignal& signal : terminationSignals) {
      std::vector<double> times;
      for (int run = 0; run < runs; ++run) times.push_back(timeToExit(setup, point, signal.number));
      const double slowest = *std::max_element(times.begin(), times.end());
      // clang-format off
      figures.push_back({std::string("end after ") + signal.name + ", " + point.name, "ms", median(times), Comparison{"bound", exitBoundMs}, Aim::Below, 1.0,
                         // clang-format on
                         {Comparison{"slowest", slowest}}});
    }
  }
  return figures;
}

}  // namespace quimbrel::bench
