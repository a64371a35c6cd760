// Envelopes per second without a terminal: the program printing a file of
// addresses to a null printer, next to the floor of writing the same
// printer bytes one write() each.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/measures.h"
#include "bench/pty_program.h"
#include "print/print_job.h"
#include "tests/support/exec_arguments.h"

namespace quimbrel::bench {
namespace {

constexpr int envelopeCount = 1000;
constexpr const char* nullPrinter = "/dev/null";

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

class RecordingPort final : public PrinterPort {
 public:
  std::optional<DeviceFault> open() override { return std::nullopt; }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return std::nullopt;
  }
  void close() override {}
  std::string bytes;
};

// What the printer gets in the run, from the program's own print job.
std::string printerBytesOfRun(const Settings& settings) {
  RecordingPort port;
  PrinterChannel channel(port);
  for (int n = 1; n <= envelopeCount; ++n) printEnvelope(settings, addressOf(n), channel);
  return port.bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One run in a session of its own (no controlling terminal), from the fork
// to its end, in seconds. Standard output and error go to `output`.
double timedHeadlessRun(const std::vector<std::string>& command, const Setup& setup,
                        const std::filesystem::path& input, const std::filesystem::path& output) {
  std::vector<std::string> arguments = command;
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", std::string("LPT1=") + nullPrinter};
  std::vector<char*> argv = testing::execPointers(arguments);
  std::vector<char*> envp = testing::execPointers(environment);
  const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0) throw std::runtime_error("cannot open the files of a headless run");
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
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

}  // namespace

Figure envelopesPerSecond(const Setup& setup) {
  const std::filesystem::path keys = setup.directory / "keys";
  const std::filesystem::path jobs = setup.directory / "printer-bytes";
  const std::filesystem::path output = setup.directory / "output";
  writeFile(keys, keysOfRun());
  // The settings of env.dat in the set-up directory.
  writeFile(jobs, printerBytesOfRun(Settings{"PROPORTIONAL", 3, 10}));
  std::vector<double> programRates;
  std::vector<double> floorRates;
  for (int run = 0; run < setup.runs; ++run) {
    programRates.push_back(envelopeCount / timedHeadlessRun({setup.program.string()}, setup, keys, output));
    floorRates.push_back(envelopeCount /
                         timedHeadlessRun({setup.floor.string(), jobs.string(), nullPrinter}, setup, keys, output));
  }
  return {"envelopes per second, headless, " + std::to_string(envelopeCount) + " per run", "1/s",
          median(programRates), median(floorRates), "floor", Aim::AtLeast, 0.8, medianRatio(programRates, floorRates)};
}

}  // namespace quimbrel::bench
