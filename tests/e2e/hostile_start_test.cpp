// Starts that a careless caller, a hostile user or an unlucky machine
// makes: a settings file that never ends or is no file, standard streams
// left closed, a terminal that is not the controlling one.

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "program_test.h"

namespace quimbrel::e2e {
namespace {

class HostileStartTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }
};

// Settings files made to exhaust the program. Each is read in little
// memory, to its report or to the form; where the build allows it, under
// an address space limit far below what collecting the file would take.
struct SettingsFileCase {
  std::string name;
  std::function<void(const std::filesystem::path& file)> make;
  std::string message;  // the report's; empty where the settings are read
  friend void PrintTo(const SettingsFileCase& c, std::ostream* out) { *out << c.name; }
};

constexpr std::size_t hugeFieldBytes = std::size_t{64} << 20;

// In pieces: the program starts as a copy of this process, whose peak
// memory would count as the program's.
void writeWithFiller(const std::filesystem::path& file, const std::string& before, char filler,
                     const std::string& after) {
  std::ofstream out(file, std::ios::binary);
  out << before;
  const std::string piece(std::size_t{1} << 16, filler);
  for (std::size_t written = 0; written < hugeFieldBytes; written += piece.size()) out << piece;
  out << after;
}

// Zeros that take no disk, all dropped: the text is empty, and no number
// follows.
void makeSparseZeros(const std::filesystem::path& file) {
  std::ofstream{file};
  std::filesystem::resize_file(file, hugeFieldBytes);
}

const SettingsFileCase settingsFileCases[] = {
    {"ANumberOf64MiBOfDigits", [](const auto& file) { writeWithFiller(file, "X,", '1', ",2\r\n"); }, "Overflow"},
    {"ANumberOf64MiBOfZerosThen1", [](const auto& file) { writeWithFiller(file, "X,", '0', "1,2\r\n"); }, ""},
    {"ANumberOf64MiBOfLineFeeds", [](const auto& file) { writeWithFiller(file, "X,", '\n', ",2\r\n"); }, ""},
    {"ATextOf64MiBOfLineFeeds", [](const auto& file) { writeWithFiller(file, "X", '\n', ",1,2\r\n"); }, ""},
    {"ATextOf64MiBOfSpaces", [](const auto& file) { writeWithFiller(file, "X", ' ', "Y,1,2\r\n"); },
     "Out of string space"},
    {"SpacesOf64MiBBeforeAField", [](const auto& file) { writeWithFiller(file, "X,", ' ', "1,2\r\n"); }, ""},
    {"ZerosOf64MiB", makeSparseZeros, "Input past end of file"},
    {"AFifoWithoutAWriter", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
     "Path/File access error"},
    {"ALinkToDevZero", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
     "Path/File access error"},
};

// Well below the two copies of the field that collecting it took; a
// sanitizer build maps terabytes of shadow memory and cannot run limited.
// Its allocator, shadow and instrumented globals also add megabytes to the
// resident size (about 20 MiB), still far below the 64 MiB a collected
// field would take.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::optional<std::size_t> settingsAddressSpace;
constexpr long smallResidentKiB = 48 << 10;
#else
constexpr std::optional<std::size_t> settingsAddressSpace = std::size_t{64} << 20;
constexpr long smallResidentKiB = 32 << 10;
#endif

class SettingsFileTest : public ProgramTest, public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P(SettingsFileTest, IsReadToItsReportOrTheFormInLittleMemory) {
  GetParam().make(directory() / "env.dat");
  LaunchOptions options = programOptions();
  options.addressSpaceLimit = settingsAddressSpace;
  PtySession& s = launch(options);
  if (GetParam().message.empty()) {
    s.waitUntil([&] { return awaitsLine(s.screen(), 1) || !s.running(); }, "the form", 20s);
    ASSERT_TRUE(awaitsLine(s.screen(), 1)) << s.describe();
    s.type("\x03");  // the break ends it
  }
  s.waitUntil([&] { return showsKeyPrompt(s.screen()) || !s.running(); }, "the key prompt", 20s);
  const std::regex ending(GetParam().message.empty() ? "\\*Break\\*" : reportLine(GetParam().message));
  EXPECT_NE(rowMatching(s.screen(), ending), 0) << s.describe();
  // Waiting at the key prompt, past every byte of the file it read.
  const long residentKiB = s.residentHighWaterKiB();
  answerKeyPrompt(s);
  const ExitStatus status = s.waitForExit();
  expectTerminalAsFound(s, status);
  EXPECT_LT(residentKiB, smallResidentKiB);
}

INSTANTIATE_TEST_SUITE_P(Start, SettingsFileTest, ::testing::ValuesIn(settingsFileCases),
                         [](const auto& info) { return info.param.name; });

// A closed standard input is an input that has already ended: the first
// line entry finds nothing to read, on a terminal as without one.
struct ClosedStreamsCase {
  std::string name;
  bool terminal;
  StreamKind output;
  friend void PrintTo(const ClosedStreamsCase& c, std::ostream* out) { *out << c.name; }
};

const ClosedStreamsCase closedStreamsCases[] = {
    {"InputClosedOnATerminal", true, StreamKind::Terminal},
    {"InputAndOutputClosedWithoutATerminal", false, StreamKind::Closed},
};

class ClosedStreamsTest : public HostileStartTest, public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreamsTest, AClosedInputEndsTheFirstLineEntry) {
  LaunchOptions options = programOptions();
  options.controllingTerminal = GetParam().terminal;
  options.input = {StreamKind::Closed, {}};
  options.output = {GetParam().output, {}};
  PtySession& s = launch(options);
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited) << s.describe();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(s.printerBytes(), "");
  if (!s.hasTerminal()) return;
  EXPECT_NE(rowMatching(s.screen(), std::regex(reportLine("Input past end of file"))), 0) << s.describe();
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_TRUE(s.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Start, ClosedStreamsTest, ::testing::ValuesIn(closedStreamsCases),
                         [](const auto& info) { return info.param.name; });

// In a session of its own (setsid) the program has no /dev/tty, but its
// standard streams are the user's terminal: it runs there as on the
// controlling one, raw mode and Enter as CR included.
TEST_F(HostileStartTest, WithoutAControllingTerminalTheTerminalOfTheStreamsIsUsed) {
  LaunchOptions options = programOptions();
  options.terminalControls = false;
  expectSampleEnvelopeThenEnd(startProgram(options));
}

}  // namespace
}  // namespace quimbrel::e2e
