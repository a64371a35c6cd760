// quimbrel-printer: a virtual printer for trying the envelope program
// without one. Runs a command with LPT1 on a pseudo-terminal, then shows
// the jobs it received, and on request saves them and draws the envelopes.

#include <algorithm>
#include <charconv>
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
#include "pcl/media.h"
#include "pcl/printer_fonts.h"
#include "pcl/symbol_sets.h"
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
// Pictures are one file each: a stream of many tiny envelopes must not
// fill the disk.
constexpr std::size_t defaultMaxEnvelopes = 1000;

constexpr std::string_view usage =
    "usage: quimbrel-printer [--save FILE] [--pdf FILE] [--svg PREFIX] [--png PREFIX] [--media NAME]\n"
    "                        [--symbol-set NAME] [--max-envelopes N] [--] COMMAND [ARGS...]\n"
    "Runs COMMAND with LPT1 naming a virtual printer and shows the jobs it sent.\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "  --save FILE          write the received bytes to FILE\n"
    "  --pdf FILE           print the envelopes into FILE, one page each, text only\n"
    "  --svg PREFIX         draw each envelope as PREFIX-1.svg, PREFIX-2.svg, ...\n"
    "  --png PREFIX         draw each envelope as PREFIX-1.png, PREFIX-2.png, ...\n"
    "  --media NAME         the envelopes the printer is fed: com10 (the default), monarch, dl, c5, b5\n"
    "  --symbol-set NAME    the printer's symbol set: pc8 (the default, code page 437) or roman8\n"
    "  --max-envelopes N    draw at most the first N envelopes as pictures (1000 by default)\n"
    "  --help, --version\n";

struct Options {
  std::optional<std::string> savePath;
  std::optional<std::string> pdfPath;
  std::optional<std::string> svgPrefix;
  std::optional<std::string> pngPrefix;
  const pcl::Medium* medium = &pcl::com10;
  pcl::SymbolSet symbolSet = pcl::SymbolSet::Pc8;
  std::size_t maxEnvelopes = defaultMaxEnvelopes;
  std::vector<std::string> command;
};

constexpr command_line::OptionRule optionRules[] = {
    {"save", true},       {"pdf", true},           {"svg", true},   {"png", true},      {"media", true},
    {"symbol-set", true}, {"max-envelopes", true}, {"help", false}, {"version", false},
};

std::optional<std::string>* valueOf(Options& options, std::string_view name) {
  if (name == "save") return &options.savePath;
  if (name == "pdf") return &options.pdfPath;
  if (name == "svg") return &options.svgPrefix;
  if (name == "png") return &options.pngPrefix;
  return nullptr;
}

std::optional<std::size_t> countOf(std::string_view text) {
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return count;
}

// The options that choose the printer's setting; false after a message on
// standard error.
bool takeSetting(Options& options, const command_line::GivenOption& given) {
  if (given.name == "media") {
    options.medium = pcl::mediumNamed(given.value);
    if (options.medium != nullptr) return true;
    std::fprintf(stderr, "quimbrel-printer: --media takes one of %s\n", pcl::mediumNames().c_str());
  } else if (given.name == "symbol-set") {
    const std::optional<pcl::SymbolSet> set = pcl::symbolSetNamed(given.value);
    if (set) {
      options.symbolSet = *set;
      return true;
    }
    std::fprintf(stderr, "quimbrel-printer: --symbol-set takes one of %s\n", pcl::symbolSetOptionNames().c_str());
  } else if (given.name == "max-envelopes") {
    const std::optional<std::size_t> count = countOf(given.value);
    if (count) {
      options.maxEnvelopes = *count;
      return true;
    }
    std::fputs("quimbrel-printer: --max-envelopes takes a whole number\n", stderr);
  }
  return false;
}

// nullopt after a message on standard error.
std::optional<Options> optionsOf(const command_line::ParsedCommandLine& parsed) {
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "quimbrel-printer: %s\n", parsed.error.c_str());
    return std::nullopt;
  }
  Options options;
  for (const command_line::GivenOption& given : parsed.options) {
    if (std::optional<std::string>* value = valueOf(options, given.name)) {
      *value = std::string(given.value);
    } else if (given.name != "help" && given.name != "version" && !takeSetting(options, given)) {
      return std::nullopt;
    }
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

bool writePictures(const std::vector<EnvelopePage>& envelopes, std::size_t maxEnvelopes, const std::string& prefix,
                   const char* extension, std::string (*draw)(const EnvelopePage&)) {
  bool allWritten = true;
  const std::size_t drawn = std::min(envelopes.size(), maxEnvelopes);
  for (std::size_t i = 0; i < drawn; ++i) {
    const std::string path = picturePath(prefix, i + 1, extension);
    allWritten = tryWriting([&] {
                   writeAll(openOutputFile(path), draw(envelopes[i]), path);
                   std::printf("Envelope %zu drawn in %s\n", i + 1, path.c_str());
                 }) &&
                 allWritten;
  }
  if (drawn < envelopes.size()) {
    std::printf("%zu %s left undrawn as %s (--max-envelopes %zu)\n", envelopes.size() - drawn,
                envelopes.size() - drawn == 1 ? "envelope" : "envelopes", extension + 1, drawn);
  }
  return allWritten;
}

bool writeOutputs(const Options& options, const Outputs& outputs, const std::string& printerBytes) {
  const std::vector<EnvelopePage> envelopes =
      pcl::showJobs(pcl::parseJobs(printerBytes), *options.medium, options.symbolSet,
                    [](const std::string& listing) { std::fwrite(listing.data(), 1, listing.size(), stdout); });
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
    allWritten =
        writePictures(envelopes, options.maxEnvelopes, *options.svgPrefix, ".svg", pcl::envelopeSvg) && allWritten;
  if (options.pngPrefix)
    allWritten =
        writePictures(envelopes, options.maxEnvelopes, *options.pngPrefix, ".png", pcl::envelopePng) && allWritten;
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
