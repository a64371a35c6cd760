// quimbrel-addresses: turns a CSV or vCard address list into the
// keystrokes that type each address into the envelope program.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tools/addresses/batch.h"
#include "tools/command-line/long_options.h"

namespace quimbrel::addresses {
namespace {

constexpr int usageStatus = 2;
constexpr std::size_t mostLineFormats = 5;

constexpr std::string_view usage =
    "usage: quimbrel-addresses [options] FILE    (FILE - is standard input)\n"
    "Writes the keystrokes that print one envelope per address of a CSV or vCard file.\n"
    "Options take their value as --name VALUE or --name=VALUE.\n"
    "  --csv, --vcard    read FILE as that format (by default: vCard when it begins with BEGIN:VCARD)\n"
    "  --line FORMAT     a CSV line from named columns, \"{City}, {State} {ZIP}\"; up to five times\n"
    "  --type home|work  the address of that type (by default the preferred one, else the first)\n"
    "  --skip-bad        leave bad records out instead of writing nothing\n"
    "  --dry-run         show the envelopes as text instead of writing keystrokes\n"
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
    {"csv", false},      {"vcard", false},   {"line", true},  {"type", true},
    {"skip-bad", false}, {"dry-run", false}, {"help", false}, {"version", false},
};

// nullopt after a message on standard error.
std::optional<CommandLine> commandLineOf(const command_line::ParsedCommandLine& parsed) {
  CommandLine command;
  auto complain = [](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", programName.data(), what.c_str());
    return std::nullopt;
  };
  if (!parsed.error.empty()) return complain(parsed.error);
  for (const command_line::GivenOption& option : parsed.options) {
    if (option.name == "csv" || option.name == "vcard") {
      command.options.format = option.name == "csv" ? FileFormat::Csv : FileFormat::Vcard;
    } else if (option.name == "line") {
      command.options.csv.lineFormats.emplace_back(option.value);
      if (command.options.csv.lineFormats.size() > mostLineFormats) return complain("more than five --line");
    } else if (option.name == "type") {
      const std::optional<AddressType> type = typeNamed(option.value);
      if (!type) return complain("--type takes home or work, not " + std::string(option.value));
      command.options.csv.type = *type;
    } else if (option.name == "skip-bad") {
      command.options.skipBad = true;
    } else if (option.name == "dry-run") {
      command.options.dryRun = true;
    }
  }
  const std::vector<std::string_view>& files = parsed.operands;
  if (files.size() != 1) return complain(files.empty() ? "no FILE given" : "more than one FILE given");
  command.file = std::string(files.front());
  return command;
}

// The whole file, or nullopt after a message.
std::optional<std::string> readAll(const std::string& path) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string content;
  int error = fd < 0 ? errno : 0;
  char buffer[65536];
  while (error == 0) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error = errno;
    if (count > 0) content.append(buffer, static_cast<std::size_t>(count));
  }
  if (fd >= 0 && !standardInput) ::close(fd);
  if (error == 0) return content;
  std::fprintf(stderr, "%s: %s: %s\n", programName.data(), path.c_str(), std::strerror(error));
  return std::nullopt;
}

bool writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      std::fprintf(stderr, "%s: standard output: %s\n", programName.data(), std::strerror(errno));
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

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
  const std::optional<std::string> text = readAll(command->file);
  if (!text) return 1;
  const BatchResult result =
      runBatch(command->file == "-" ? "standard input" : command->file, *text, command->options);
  std::fwrite(result.messages.data(), 1, result.messages.size(), stderr);
  if (result.status != 0) return result.status;
  return writeAll(result.output) ? 0 : 1;
}

}  // namespace
}  // namespace quimbrel::addresses

int main(int argc, char** argv) { return quimbrel::addresses::run(argc, argv); }
