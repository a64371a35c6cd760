// Ten thousand envelopes in one run of the real program: headless, keys
// from a pipe, the printer a pseudo-terminal. Every job must arrive byte
// for byte and in order through one open of the printer, and the program's
// memory must stay flat from the thousandth envelope to the nine
// thousandth.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "load_rig.h"
#include "tests/support/files.h"
#include "tests/support/job_bytes.h"
#include "tests/support/process_memory.h"

namespace quimbrel::stress {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::writeFile;

constexpr int envelopeCount = 10000;
constexpr int firstSample = 1000;
constexpr int secondSample = 9000;
// A leak of even a few bytes per envelope would pass this over 8,000
// envelopes; page-granular noise of the allocator stays below it.
constexpr long residentGrowthBoundKiB = 256;

std::filesystem::path programPath() {
  const char* directory = std::getenv("QUIMBREL_BINARY_DIR");
  return std::filesystem::path(directory != nullptr ? directory : ".") / "quimbrel";
}

using Address = std::array<std::string, 5>;

// Different on every envelope; every seventh has a line longer than a
// printer line, and some lines are empty.
Address addressOf(int n) {
  return {
      "Envelope " + std::to_string(n), std::to_string(n % 997) + " Main Street",
      n % 7 == 0 ? std::string(static_cast<std::size_t>(81 + n % 90), static_cast<char>('a' + n % 26)) : "Springfield",
      n % 2 == 0 ? "" : "Room " + std::to_string(n % 100), n % 3 == 0 ? "" : "Far Country"};
}

// The keys of one envelope: five lines, Y to print, Y for another (N after
// the last).
std::string keysOf(int n) {
  std::string keys;
  for (const std::string& line : addressOf(n)) keys += line + "\r";
  keys += n == envelopeCount ? "YN" : "YY";
  return keys;
}

std::string keysOf(int first, int last) {
  std::string keys;
  for (int n = first; n <= last; ++n) keys += keysOf(n);
  return keys;
}

// env.dat below: PROPORTIONAL, 3 empty lines, margin 10.
std::string jobOf(int n) {
  return testing::jobBytes({.proportional = true,
                            .emptyLines = 3,
                            .marginText = testing::marginTen,
                            .lines = testing::brokenAtColumn80(addressOf(n))});
}

struct ExpectedStream {
  std::string bytes;
  std::vector<std::size_t> jobEnds;  // offset after job n at [n - 1]
};

ExpectedStream expectedStream() {
  ExpectedStream stream;
  for (int n = 1; n <= envelopeCount; ++n) {
    stream.bytes += jobOf(n);
    stream.jobEnds.push_back(stream.bytes.size());
  }
  return stream;
}

// Where the bytes first differ, as the envelope it falls in.
std::string firstDifference(const std::string& received, const ExpectedStream& expected) {
  std::size_t at = 0;
  while (at < received.size() && at < expected.bytes.size() && received[at] == expected.bytes[at]) ++at;
  if (at == received.size() && at == expected.bytes.size()) return "";
  std::size_t job = 0;
  while (job < expected.jobEnds.size() && expected.jobEnds[job] <= at) ++job;
  return "printer bytes differ from byte " + std::to_string(at) + ", in envelope " + std::to_string(job + 1) +
         " (received " + std::to_string(received.size()) + " of " + std::to_string(expected.bytes.size()) + ")";
}

TEST(LoadTest, TenThousandEnvelopesInOneRunHeadless) {
  testing::TempDir directory;
  const std::filesystem::path workDirectory = directory.path();
  writeFile(workDirectory / "env.dat", "PROPORTIONAL\r\n3\r\n10\r\n");
  const ExpectedStream expected = expectedStream();

  LoadRig rig(programPath(), workDirectory, workDirectory / "output");
  const auto printedUpTo = [&](int n) {
    return [&rig, &expected, n] { return rig.printerBytes().size() >= expected.jobEnds[n - 1]; };
  };
  rig.feed(keysOf(1, firstSample));
  ASSERT_TRUE(rig.pumpUntil(printedUpTo(firstSample), 60s)) << firstDifference(rig.printerBytes(), expected);
  const long residentAtFirstSample = testing::processStatusKiB(rig.pid(), "VmRSS");
  rig.feed(keysOf(firstSample + 1, secondSample));
  ASSERT_TRUE(rig.pumpUntil(printedUpTo(secondSample), 60s)) << firstDifference(rig.printerBytes(), expected);
  const long residentAtSecondSample = testing::processStatusKiB(rig.pid(), "VmRSS");
  rig.feed(keysOf(secondSample + 1, envelopeCount));
  const std::optional<ExitStatus> status = rig.waitForExit(60s);

  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(firstDifference(rig.printerBytes(), expected), "");
  EXPECT_EQ(rig.printerOpens(), 1);
  EXPECT_EQ(rig.printerCloses(), 1);
  EXPECT_EQ(readFile(workDirectory / "output"), "") << "nothing may be reported";
  ASSERT_GT(residentAtFirstSample, 0);
  EXPECT_LE(residentAtSecondSample - residentAtFirstSample, residentGrowthBoundKiB)
      << "VmRSS " << residentAtFirstSample << " KiB after " << firstSample << " envelopes, " << residentAtSecondSample
      << " KiB after " << secondSample;
}

}  // namespace
}  // namespace quimbrel::stress
