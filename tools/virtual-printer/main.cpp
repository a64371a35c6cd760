// quimbrel-printer: a virtual printer for trying the envelope program
// without one. Runs a command with LPT1 on a pseudo-terminal, then shows
// the jobs it received, and on request saves them and draws the envelopes.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pcl/envelope_svg.h"
#include "pcl/job_annotation.h"
#include "pcl/job_parser.h"
#include "tools/virtual-printer/output_file.h"
#include "tools/virtual-printer/printer_pty.h"

namespace quimbrel::virtual_printer {
namespace {

// The command did not run (or the printer itself failed): a wrong option,
// a refused save file, no pseudo-terminal.
constexpr int printerFailedStatus = 2;
// The command succeeded but a file asked for could not be written.
constexpr int outputFailedStatus = 1;

constexpr std::string_view usage =
    "usage: quimbrel-printer [--save FILE] [--svg PREFIX] [--] COMMAND [ARGS...]\n"
    "Runs COMMAND with LPT1 naming a virtual printer and shows the jobs it sent.\n"
    "  --save FILE    write the received bytes to FILE\n"
    "  --svg PREFIX   draw each envelope as PREFIX-1.svg, PREFIX-2.svg, ...\n";

struct Options {
  std::optional<std::string> savePath;
  std::optional<std::string> svgPrefix;
  std::vector<std::string> command;
};

// nullopt after a usage message on standard error.
std::optional<Options> parseOptions(const std::vector<std::string_view>& args) {
  Options options;
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const std::string_view option = args[i];
    if (option == "--") {
      ++i;
      break;
    }
    std::optional<std::string>* value = option == "--save" ? &options.savePath
                                        : option == "--svg" ? &options.svgPrefix
                                                            : nullptr;
    if (value == nullptr || i + 1 == args.size()) {
      std::fprintf(stderr, "quimbrel-printer: %s %.*s\n", value ? "missing value for" : "unknown option",
                   static_cast<int>(option.size()), option.data());
      return std::nullopt;
    }
    *value = std::string(args[++i]);
  }
  options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (options.command.empty()) {
    std::fputs("quimbrel-printer: no command given\n", stderr);
    return std::nullopt;
  }
  return options;
}

void reportFailure(const std::exception& failure) { std::fprintf(stderr, "quimbrel-printer: %s\n", failure.what()); }

// True when every picture was written.
bool writePictures(const std::vector<Job>& jobs, const std::string& prefix) {
  bool allWritten = true;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string path = prefix + "-" + std::to_string(i + 1) + ".svg";
    try {
      writeAll(openOutputFile(path), envelopeSvg(jobs[i]), path);
      std::printf("Envelope %zu drawn in %s\n", i + 1, path.c_str());
    } catch (const std::runtime_error& failure) {
      reportFailure(failure);
      allWritten = false;
    }
  }
  return allWritten;
}

int runPrinter(const Options& options) {
  // The save file is checked before the command runs, so that a refused
  // name does not cost the user the envelopes typed.
  UniqueFd saveFile;
  if (options.savePath) saveFile = openOutputFile(*options.savePath);
  const CommandRun run = runWithVirtualPrinter(options.command);
  const std::vector<Job> jobs = parseJobs(run.printerBytes);
  const std::string annotation = annotateJobs(jobs);
  std::fwrite(annotation.data(), 1, annotation.size(), stdout);
  bool allWritten = true;
  if (options.savePath) {
    try {
      writeAll(saveFile, run.printerBytes, *options.savePath);
    } catch (const std::runtime_error& failure) {
      reportFailure(failure);
      allWritten = false;
    }
  }
  if (options.svgPrefix) allWritten = writePictures(jobs, *options.svgPrefix) && allWritten;
  // A failed output is never hidden behind a successful command.
  return (allWritten || run.exitStatus != 0) ? run.exitStatus : outputFailedStatus;
}

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  const std::optional<Options> options = parseOptions(args);
  if (!options) {
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return printerFailedStatus;
  }
  try {
    return runPrinter(*options);
  } catch (const std::runtime_error& failure) {
    reportFailure(failure);
    return printerFailedStatus;
  }
}

}  // namespace
}  // namespace quimbrel::virtual_printer

int main(int argc, char** argv) { return quimbrel::virtual_printer::run(argc, argv); }
