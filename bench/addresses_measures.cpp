// quimbrel-addresses over lists of 10,000 and 100,000 CSV rows and a
// 10,000-card vCard file, beside an awk script writing the same
// keystrokes, and its peak memory at 100,000 rows beside that at 1,000.

#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/headless_run.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "tests/support/exec_arguments.h"
#include "tests/support/files.h"

namespace quimbrel::bench {
namespace {

// The floor: the fields split at the separator, no quoting, no checks, no
// code page; a Y between envelopes and N after the last, as the tool ends
// them.
constexpr const char* csvScript =
    "BEGIN { FS = \",\" } { sub(/\\r$/, \"\") } NR > 2 { printf \"Y\" } "
    "NR > 1 { printf \"%s\\r%s\\r%s, %s %s\\r\\r\\rY\", $1, $2, $3, $4, $5 } END { printf \"N\" }";
constexpr const char* vcardScript =
    "{ sub(/\\r$/, \"\") } /^FN:/ { name = substr($0, 4) } "
    "/^ADR/ { split(substr($0, index($0, \":\") + 1), adr, \";\") } "
    "/^END:VCARD/ { if (cards++) printf \"Y\"; "
    "printf \"%s\\r%s\\r%s, %s %s\\r\\r\\rY\", name, adr[3], adr[4], adr[5], adr[6] } END { printf \"N\" }";

std::string csvList(int rows) {
  std::string text = "Name,Street,City,State,ZIP\r\n";
  for (int i = 1; i <= rows; ++i) {
    text += "Ada Example " + std::to_string(i) + "," + std::to_string(i) + " Main Street,Springfield,IL,62701\r\n";
  }
  return text;
}

std::string vcardList(int cards) {
  std::string text;
  for (int i = 1; i <= cards; ++i) {
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Example;Ada;;;\r\nFN:Ada Example " + std::to_string(i) +
            "\r\nTEL;TYPE=CELL:+1 555 0100\r\nADR;TYPE=HOME:;;" + std::to_string(i) +
            " Main Street;Springfield;IL;62701;\r\nEND:VCARD\r\n";
  }
  return text;
}

// One run from the fork to its end, its standard output to `output` and
// nothing on standard error.
double timedRun(const std::vector<std::string>& command, const std::filesystem::path& output,
                const std::filesystem::path& messages, const std::filesystem::path& peak = {}) {
  std::vector<std::string> arguments = command;
  std::vector<char*> argv = testing::execPointers(arguments);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int peakFile = peak.empty() ? -1 : open(peak.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || err < 0 || (!peak.empty() && peakFile < 0)) {
    throw std::runtime_error("cannot open the files of an address list run");
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    keepToOneProcessor();
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (peakFile >= 0) dup2(peakFile, 3);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  if (peakFile >= 0) close(peakFile);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) throw std::runtime_error("an address list run failed to start");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::filesystem::file_size(messages) != 0) {
    throw std::runtime_error("an address list run failed: " + command[0]);
  }
  return seconds;
}

std::filesystem::path writtenList(const Setup& setup, const std::string& name, const std::string& text) {
  const std::filesystem::path path = setup.directory / name;
  testing::writeFile(path, text);
  return path;
}

Figure timeAgainstAwk(const Setup& setup, const std::string& measure, const std::filesystem::path& list,
                      const char* script) {
  const std::filesystem::path tool = setup.directory / "tool.keys";
  const std::filesystem::path floor = setup.directory / "awk.keys";
  const std::filesystem::path messages = setup.directory / "messages";
  std::vector<double> toolTimes;
  std::vector<double> awkTimes;
  for (int run = 0; run < setup.runs; ++run) {
    toolTimes.push_back(timedRun({setup.addresses.string(), list.string()}, tool, messages) * 1000);
    awkTimes.push_back(timedRun({"/usr/bin/awk", script, list.string()}, floor, messages) * 1000);
  }
  if (testing::readFile(tool) != testing::readFile(floor))
    throw std::runtime_error(measure + ": awk wrote other keystrokes");
  return {measure,     "ms", median(toolTimes), {"awk", median(awkTimes), medianRatio(toolTimes, awkTimes)},
          Aim::AtMost, 2.0};
}

}  // namespace

std::vector<Figure> addressListFigures(const Setup& setup) {
  const std::filesystem::path small = writtenList(setup, "1000.csv", csvList(1000));
  const std::filesystem::path rows10k = writtenList(setup, "10000.csv", csvList(10000));
  const std::filesystem::path rows100k = writtenList(setup, "100000.csv", csvList(100000));
  const std::filesystem::path cards10k = writtenList(setup, "10000.vcf", vcardList(10000));
  std::vector<Figure> figures = {
      timeAgainstAwk(setup, "addresses: 10,000 CSV rows", rows10k, csvScript),
      timeAgainstAwk(setup, "addresses: 100,000 CSV rows", rows100k, csvScript),
      timeAgainstAwk(setup, "addresses: a vCard file of 10,000 cards", cards10k, vcardScript),
  };
  constexpr int memoryRuns = 5;
  const std::filesystem::path keys = setup.directory / "tool.keys";
  const std::filesystem::path messages = setup.directory / "messages";
  std::vector<double> large;
  std::vector<double> smallPeaks;
  std::vector<double> awkPeaks;
  for (int run = 0; run < memoryRuns; ++run) {
    const std::filesystem::path peakFile = setup.directory / "peak";
    const auto peak = [&](std::vector<std::string> command) {
      command.insert(command.begin(), setup.peakMemory.string());
      timedRun(command, keys, messages, peakFile);
      return std::stod(testing::readFile(peakFile));
    };
    large.push_back(peak({setup.addresses.string(), rows100k.string()}));
    smallPeaks.push_back(peak({setup.addresses.string(), small.string()}));
    awkPeaks.push_back(peak({"/usr/bin/awk", csvScript, rows100k.string()}));
  }
  // clang-format off
  figures.push_back({"addresses: peak memory, 100,000 CSV rows", "KiB", median(large), {"1,000", median(smallPeaks)},
                     Aim::AtMost, 1.5, {{"awk", median(awkPeaks)}}});
  // clang-format on
  return figures;
}

}  // namespace quimbrel::bench
