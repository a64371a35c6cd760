// quimbrel-printer: a virtual printer for trying the envelope program
// without one. Runs a command with LPT1 on a pseudo-terminal, then shows
// the jobs it received, and on request saves them and draws the envelopes.

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pcl/envelope_drawing.h"
#include "pcl/job_annotation.h"
#include "pcl/job_parser.h"
#include "pcl/page_layout.h"
#include "pcl/printer_fonts.h"
#include "tools/command-line/long_options.h"
#include "tools/virtual-printer/output_file.h"
#include "tools/virtual-printer/printer_pty.h"

namespace quimbrel::virtual_printer {
namespace {

using pcl::EnvelopePage;

// The command did not run (or the printer itself failed): a wrong option,
// a refused output file, no pseudo-terminal.
constexpr int printerFailedStatus = 2;
// The command succeeded but a file asked for could not be written.
constexpr int outputFailedStatus = 1;

constexpr std::string_view usage =
    "usage: quimbrel-printer [--save FILE] [--pdf FILE] [--svg PREFIX] [--png PREFIX] [--] COMMAND [ARGS...]\n"
    "Runs COMMAND with LPT1 naming a virtual printer and shows the jobs it sent.\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "  --save FILE    write the received bytes to FILE\n"
    "  --pdf FILE     print the envelopes into FILE, one COM-10 page each, text only\n"
    "  --svg PREFIX   draw each envelope as PREFIX-1.svg, PREFIX-2.svg, ...\n"
    "  --png PREFIX   draw each envelope as PREFIX-1.png, PREFIX-2.png, ...\n"
    "  --help, --version\n";

struct Options {
  std::optional<std::string> savePath;
  std::optional<std::string> pdfPath;
  std::optional<std::string> svgPrefix;
  std::optional<std::string> pngPrefix;
  std::vector<std::string> command;
};

constexpr command_line::OptionRule optionRules[] = {
    {"save", true}, {"pdf", true}, {"svg", true}, {"png", true}, {"help", false}, {"version", false},
};

std::optional<std::string>* valueOf(Options& options, std::string_view name) {
  if (name == "save") return &options.savePath;
  if (name == "pdf") return &options.pdfPath;
  if (name == "svg") return &options.svgPrefix;
  if (name == "png") return &options.pngPrefix;
  return nullptr;
}

// nullopt after a message on standard error.
std::optional<Options> optionsOf(const command_line::ParsedCommandLine& parsed) {
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "quimbrel-printer: %s\n", parsed.error.c_str());
    return std::nullopt;
  }
  Options options;
  for (const command_line::GivenOption& given : parsed.options) {
    if (std::optional<std::string>* value = valueOf(options, given.name)) *value = std::string(given.value);
  }
  options.command.assign(parsed.operands.begin(), parsed.operands.end());
  if (options.command.empty()) {
    std::fputs("quimbrel-printer: no command given\n", stderr);
    return std::nullopt;
  }
  return options;
}

void reportFailure(const std::exception& failure) { std::fprintf(stderr, "quimbrel-printer: %s\n", failure.what()); }

std::string picturePath(const std::string& prefix, std::size_t number, const char* extension) {
  return prefix + "-" + std::to_string(number) + extension;
}

// The files asked for, opened or checked before the command runs, so that
// a refused name does not cost the user the envelopes typed.
struct Outputs {
  UniqueFd saveFile;
  UniqueFd pdfFile;
};

Outputs prepareOutputs(const Options& options) {
  Outputs outputs;
  pcl::loadFonts();
  if (options.savePath) outputs.saveFile = openOutputFile(*options.savePath);
  if (options.pdfPath) outputs.pdfFile = openOutputFile(*options.pdfPath);
  if (options.svgPrefix) checkOutputPlace(picturePath(*options.svgPrefix, 1, ".svg"));
  if (options.pngPrefix) checkOutputPlace(picturePath(*options.pngPrefix, 1, ".png"));
  return outputs;
}

// True when the file was written; a failure is reported and the rest go on.
template <typename Write>
bool tryWriting(Write write) {
  try {
    write();
    return true;
  } catch (const std::runtime_error& failure) {
    reportFailure(failure);
    return false;
  }
}

bool writePictures(const std::vector<EnvelopePage>& envelopes, const std::string& prefix, const char* extension,
                   std::string (*draw)(const EnvelopePage&)) {
  bool allWritten = true;
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    const std::string path = picturePath(prefix, i + 1, extension);
    allWritten = tryWriting([&] {
                   writeAll(openOutputFile(path), draw(envelopes[i]), path);
                   std::printf("Envelope %zu drawn in %s\n", i + 1, path.c_str());
                 }) &&
                 allWritten;
  }
  return allWritten;
}

std::vector<EnvelopePage> envelopesOf(const std::vector<pcl::Job>& jobs) {
  std::vector<EnvelopePage> envelopes;
  for (const pcl::Job& job : jobs) {
    for (EnvelopePage& envelope : pcl::layOutJob(job).envelopes) envelopes.push_back(std::move(envelope));
  }
  return envelopes;
}

bool writeOutputs(const Options& options, const Outputs& outputs, const std::string& printerBytes) {
  const std::vector<pcl::Job> jobs = pcl::parseJobs(printerBytes);
  const std::string annotation = pcl::annotateJobs(jobs);
  std::fwrite(annotation.data(), 1, annotation.size(), stdout);
  const std::vector<EnvelopePage> envelopes = envelopesOf(jobs);
  bool allWritten = true;
  if (options.savePath) {
    allWritten = tryWriting([&] { writeAll(outputs.saveFile, printerBytes, *options.savePath); });
  }
  if (options.pdfPath) {
    allWritten = tryWriting([&] {
                   writeAll(outputs.pdfFile, pcl::envelopesPdf(envelopes), *options.pdfPath);
                   std::printf("%zu %s printed in %s\n", envelopes.size(),
                               envelopes.size() == 1 ? "envelope" : "envelopes", options.pdfPath->c_str());
                 }) &&
                 allWritten;
  }
  if (options.svgPrefix)
    allWritten = writePictures(envelopes, *options.svgPrefix, ".svg", pcl::envelopeSvg) && allWritten;
  if (options.pngPrefix)
    allWritten = writePictures(envelopes, *options.pngPrefix, ".png", pcl::envelopePng) && allWritten;
  return allWritten;
}

int runPrinter(const Options& options) {
  const Outputs outputs = prepareOutputs(options);
  const CommandRun run = runWithVirtualPrinter(options.command);
  const bool allWritten = writeOutputs(options, outputs, run.printerBytes);
  // A failed output is never hidden behind a successful command.
  return (allWritten || run.exitStatus != 0) ? run.exitStatus : outputFailedStatus;
}

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const command_line::ParsedCommandLine parsed =
      command_line::parseLongOptions(args, optionRules, command_line::Operands::AfterOptions);
  if (const std::optional<int> status = command_line::answerHelpOrVersion(parsed, "quimbrel-printer", usage)) {
    return *status;
  }
  const std::optional<Options> options = optionsOf(parsed);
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
