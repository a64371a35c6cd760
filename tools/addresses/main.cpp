// quimbrel-addresses: turns a CSV or vCard address list into the
// keystrokes that type each address into the envelope program.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/addresses/batch.h"
#include "tools/addresses/file_source.h"
#include "tools/command-line/long_options.h"

namespace quimbrel::addresses {
namespace {

constexpr int usageStatus = 2;
constexpr std::size_t mostLineFormats = 5;

constexpr std::string_view usage =
    "usage: quimbrel-addresses [options] FILE    (FILE - is standard input)\n"
    "Writes the keystrokes that print one envelope per address of a CSV or vCard file.\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "  --csv, --vcard     read FILE as that format (by default: vCard when it begins with BEGIN:VCARD)\n"
    "  --line FORMAT      a CSV line from named columns, \"{City}, {State} {ZIP}\"; up to five times\n"
    "  --type home|work   the address of that type (by default the preferred one, else the first)\n"
    "  --from COUNTRY     the sender's country: its addresses go without the country line\n"
    "  --encoding NAME    the file's encoding, as iconv names it (by default UTF-8)\n"
    "  --skip-bad         leave bad records out instead of writing nothing\n"
    "  --verbose          name each contact left out for want of a postal address\n"
    "  --dry-run          show the envelopes as text instead of writing keystrokes\n"
    "  --help, --version\n";

struct CommandLine {
  BatchOptions options;
  std::string file;
};

std::optional<AddressType> typeNamed(std::string_view name) {
  if (name == "home") return AddressType::Home;
  if (name == "work") return AddressType::Work;
  return std::nullopt;
}

constexpr command_line::OptionRule optionRules[] = {
    {"csv", false},     {"vcard", false},   {"line", true},      {"type", true},
    {"from", true},     {"encoding", true}, {"skip-bad", false}, {"verbose", false},
    {"dry-run", false}, {"help", false},    {"version", false},
};

// An empty text, or what is wrong with the option's value.
std::string takeValue(BatchOptions& options, std::string_view name, std::string_view value) {
  if (name == "line") {
    options.read.lineFormats.emplace_back(value);
    if (options.read.lineFormats.size() > mostLineFormats) return "more than five --line";
  } else if (name == "type") {
    const std::optional<AddressType> type = typeNamed(value);
    if (!type) return "--type takes home or work, not " + std::string(value);
    options.read.type = *type;
  } else if (name == "from") {
    options.read.home = value;
  } else if (name == "encoding") {
    options.encoding = value;
    if (!isKnownEncoding(options.encoding)) return "--encoding: iconv reads no encoding named " + options.encoding;
  }
  return "";
}

// nullopt after a message on standard error.
std::optional<CommandLine> commandLineOf(const command_line::ParsedCommandLine& parsed) {
  CommandLine command;
  auto complain = [](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", programName.data(), what.c_str());
    return std::nullopt;
  };
  if (!parsed.error.empty()) return complain(parsed.error);
  BatchOptions& options = command.options;
  for (const command_line::GivenOption& option : parsed.options) {
    if (option.name == "csv" || option.name == "vcard") {
      options.format = option.name == "csv" ? FileFormat::Csv : FileFormat::Vcard;
    } else if (option.name == "skip-bad") {
      options.skipBad = true;
    } else if (option.name == "verbose") {
      options.verbose = true;
    } else if (option.name == "dry-run") {
      options.dryRun = true;
    } else if (const std::string problem = takeValue(options, option.name, option.value); !problem.empty()) {
      return complain(problem);
    }
  }
  const std::vector<std::string_view>& files = parsed.operands;
  if (files.size() != 1) return complain(files.empty() ? "no FILE given" : "more than one FILE given");
  command.file = std::string(files.front());
  return command;
}

// Standard error a line at a time; standard output held until the end.
class StandardOutput : public BatchOutput {
 public:
  void message(std::string_view line) override { std::fwrite(line.data(), 1, line.size(), stderr); }
  void hold(std::string_view bytes) override { held_.hold(bytes); }
  bool release() override {
    const std::string error = held_.release();
    if (!error.empty()) std::fprintf(stderr, "%s: standard output: %s\n", programName.data(), error.c_str());
    return error.empty();
  }

 private:
  HeldOutput held_;
};

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const command_line::ParsedCommandLine parsed =
      command_line::parseLongOptions(args, optionRules, command_line::Operands::Anywhere);
  if (const std::optional<int> status = command_line::answerHelpOrVersion(parsed, programName, usage)) return *status;
  const std::optional<CommandLine> command = commandLineOf(parsed);
  if (!command) {
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return usageStatus;
  }
  const std::string fileName = command->file == "-" ? "standard input" : command->file;
  StandardOutput output;
  try {
    FileSource source(command->file);
    return runBatch(fileName, source, command->options, output);
  } catch (const InputError& error) {
    output.message(std::string(programName) + ": " + fileName + ": " + error.what() + "\n");
    return 1;
  }
}

}  // namespace
}  // namespace quimbrel::addresses

int main(int argc, char** argv) { return quimbrel::addresses::run(argc, argv); }
