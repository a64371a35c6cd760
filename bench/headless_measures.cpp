// Envelopes per second without a terminal: the program printing a file of
// addresses, next to the floor of writing the same printer bytes one
// write() each, to /dev/null or to a pseudo-terminal that is drained.

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "bench/headless_run.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "bench/recording_port.h"
#include "print/print_job.h"
#include "tests/support/exec_arguments.h"
#include "tests/support/files.h"

namespace quimbrel::bench {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::writeFile;

constexpr int envelopeCount = 1000;

AddressBlock addressOf(int n) {
  return {"Envelope " + std::to_string(n), std::to_string(100 + n % 900) + " Main Street", "Springfield", "",
          "Far Country"};
}

// The keys of the whole run: five lines, Y to print, Y for another, N at
// the end.
std::string keysOfRun() {
  std::string keys;
  for (int n = 1; n <= envelopeCount; ++n) {
    for (const Text& line : addressOf(n)) keys += line + "\r";
    keys += n == envelopeCount ? "YN" : "YY";
  }
  return keys;
}

// What the printer gets in the run, from the program's own print job.
std::string printerBytesOfRun(const Settings& settings) {
  RecordingPort port;
  PrinterChannel channel(port);
  for (int n = 1; n <= envelopeCount; ++n) printEnvelope(settings, addressOf(n), channel);
  return port.bytes;
}

// A pseudo-terminal whose far end is read as fast as bytes come, counting
// them. Its printer end stays open here, so that the writers' closes leave
// it usable for the next run, in raw mode like a printer line.
class DrainedTerminal {
 public:
  DrainedTerminal() {
    int printerEnd = -1;
    if (openpty(&reader_, &printerEnd, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    printerEnd_ = printerEnd;
    termios modes{};
    tcgetattr(printerEnd_, &modes);
    cfmakeraw(&modes);
    tcsetattr(printerEnd_, TCSANOW, &modes);
    path_ = ttyname(printerEnd_);
    drainer_ = std::thread([this] { drain(); });
  }
  ~DrainedTerminal() {
    stopping_ = true;
    drainer_.join();
    close(printerEnd_);
    close(reader_);
  }
  DrainedTerminal(const DrainedTerminal&) = delete;
  DrainedTerminal& operator=(const DrainedTerminal&) = delete;

  const std::string& path() const { return path_; }
  // Waits until `count` bytes have come since the last call.
  void expectBytes(std::size_t count) {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (received_ < count) {
      if (Clock::now() > deadline) throw std::runtime_error("the printer terminal missed bytes of a run");
      std::this_thread::sleep_for(1ms);
    }
    if (received_ != count) throw std::runtime_error("the printer terminal got more bytes than a run has");
    received_ = 0;
  }

 private:
  void drain() {
    char buffer[65536];
    while (!stopping_) {
      pollfd readable{reader_, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      const ssize_t count = read(reader_, buffer, sizeof buffer);
      if (count > 0) received_ += static_cast<std::size_t>(count);
    }
  }

  int reader_ = -1;
  int printerEnd_ = -1;
  std::string path_;
  std::atomic<std::size_t> received_{0};
  std::atomic<bool> stopping_{false};
  std::thread drainer_;
};

}  // namespace

// One processor for every timed run, the last one allowed: the runs of a
// pair then differ only by their own work, not by where the scheduler put
// them or how fast that processor was clocked at the moment.
void keepToOneProcessor() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    return;
  }
}

double timedHeadlessRun(const std::vector<std::string>& command, const Setup& setup,
                        std::vector<std::string> environment, const std::filesystem::path& input,
                        const std::filesystem::path& output) {
  std::vector<std::string> arguments = command;
  environment.insert(environment.end(), {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
  std::vector<char*> argv = testing::execPointers(arguments);
  std::vector<char*> envp = testing::execPointers(environment);
  const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0) throw std::runtime_error("cannot open the files of a headless run");
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    keepToOneProcessor();
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (chdir(setup.directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in);
  close(out);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) throw std::runtime_error("headless run failed to start");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("a headless run failed: " + command[0]);
  if (!readFile(output).empty()) throw std::runtime_error("a headless run reported: " + readFile(output));
  return seconds;
}

Figure envelopesPerSecond(const Setup& setup, PrinterKind printer) {
  const std::filesystem::path keys = setup.directory / "keys";
  const std::filesystem::path jobs = setup.directory / "printer-bytes";
  const std::filesystem::path output = setup.directory / "output";
  writeFile(keys, keysOfRun());
  // The settings of env.dat in the set-up directory.
  const std::string bytes = printerBytesOfRun(Settings{"PROPORTIONAL", 3, 10});
  writeFile(jobs, bytes);
  std::optional<DrainedTerminal> terminal;
  if (printer == PrinterKind::PseudoTerminal) terminal.emplace();
  const std::string device = terminal ? terminal->path() : "/dev/null";
  const auto timedRun = [&](const std::vector<std::string>& command) {
    const double seconds = timedHeadlessRun(command, setup, {"LPT1=" + device}, keys, output);
    if (terminal) terminal->expectBytes(bytes.size());
    return envelopeCount / seconds;
  };
  std::vector<double> programRates;
  std::vector<double> floorRates;
  for (int run = 0; run < setup.runs; ++run) {
    programRates.push_back(timedRun({setup.program.string()}));
    floorRates.push_back(timedRun({setup.floor.string(), jobs.string(), device, "1"}));
  }
  const char* measure =
      terminal ? "envelopes per second, headless, pty printer" : "envelopes per second, headless, /dev/null";
  // To /dev/null nothing but the program's own work stands beside the writes.
  const double aim = terminal ? 0.95 : 0.97;
  return {
      measure,      "1/s", median(programRates), {"floor", median(floorRates), medianRatio(programRates, floorRates)},
      Aim::AtLeast, aim};
}

}  // namespace quimbrel::bench
