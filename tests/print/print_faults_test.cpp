// A printer failing at every byte of a run, with every fault it can report.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/print_job.h"
#include "tests/support/fake_port.h"
#include "tests/support/job_bytes.h"

namespace quimbrel {
namespace {

using fixtures::FakePort;
using testing::EnvelopeJob;
using testing::JobSegment;

struct FaultCode {
  DeviceFault fault;
  int code;
};

constexpr std::array<FaultCode, 6> faultCodes = {{{DeviceFault::Unavailable, 68},
                                                  {DeviceFault::NotReady, 24},
                                                  {DeviceFault::WriteFault, 25},
                                                  {DeviceFault::OutOfPaper, 27},
                                                  {DeviceFault::Denied, 70},
                                                  {DeviceFault::IoError, 57}}};

struct PrintRun {
  const char* name;
  Settings settings;
  AddressBlock address;
  EnvelopeJob job;
};

std::vector<PrintRun> runs() {
  const EnvelopeJob proportional{.emptyLines = 2,
                                 .marginText = " 30 ",
                                 .lines = {std::string(80, 'a') + "\r\n",
                                           std::string(80, 'b') + "\r\n" + std::string(20, 'b'), "c\r\nd", "", "e"}};
  const EnvelopeJob fixed{.proportional = false, .emptyLines = 0, .marginText = "-4 "};
  return {
      {"proportional, long lines",
       {"PROPORTIONAL", 2.5f, 30.0f},
       {std::string(80, 'a'), std::string(100, 'b'), "c\rd", "", "e"},
       proportional},
      {"fixed, no empty lines", {"COURIER", 0.0f, -4.0f}, {}, fixed},
  };
}

// Two envelopes through one channel, as a run sends them.
void printTwice(const PrintRun& run, FakePort& port) {
  PrinterChannel channel(port);
  printEnvelope(run.settings, run.address, channel);
  printEnvelope(run.settings, run.address, channel);
}

TEST(PrintFaults, EveryByteFailsAtItsStepWithTheBytesBeforeItSent) {
  for (const PrintRun& run : runs()) {
    const std::vector<JobSegment> segments = testing::jobSegments(run.job);
    const std::string oneJob = testing::bytesOf(segments);
    const std::string bothJobs = oneJob + oneJob;
    std::vector<Step> steps = testing::stepsOf(segments);
    steps.insert(steps.end(), steps.begin(), steps.end());

    for (std::size_t failing = 0; failing < bothJobs.size(); ++failing) {
      for (const FaultCode& expected : faultCodes) {
        SCOPED_TRACE(::testing::Message() << run.name << ", byte " << failing << ", code " << expected.code);
        FakePort port;
        port.failAtByte = failing;
        port.byteFault = expected.fault;
        try {
          printTwice(run, port);
          ADD_FAILURE() << "no failure raised";
        } catch (const FatalError& error) {
          EXPECT_EQ(error.code, expected.code);
          EXPECT_EQ(error.step, steps[failing]);
        }
        EXPECT_EQ(port.received, bothJobs.substr(0, failing));
        EXPECT_EQ(port.writeAttempts, failing + 1);
        EXPECT_EQ(port.opens, 1);
        EXPECT_EQ(port.closes, 1);
      }
    }
  }
}

// A job of thousands of empty lines, which reaches the printer in more
// than one send.
struct LongJob {
  Settings settings{"PROPORTIONAL", 4500.0f, 30.0f};
  AddressBlock address{std::string(90, 'a'), "b", "", "", "c"};
  std::string bytes;
  std::vector<Step> steps;
};

LongJob longJob() {
  const EnvelopeJob job{.emptyLines = 4500,
                        .marginText = " 30 ",
                        .lines = {std::string(80, 'a') + "\r\n" + std::string(10, 'a'), "b", "", "", "c"}};
  const std::vector<JobSegment> segments = testing::jobSegments(job);
  LongJob made;
  made.bytes = testing::bytesOf(segments);
  made.steps = testing::stepsOf(segments);
  return made;
}

// The bytes on either side of each send still fail at their own step,
// with exactly the bytes before them sent.
TEST(PrintFaults, AJobOfManyEmptyLinesFailsAtItsStepOnEitherSideOfEachSend) {
  const auto [settings, address, bytes, steps] = longJob();
  std::vector<std::size_t> failing;
  for (std::size_t byte = 0; byte < bytes.size(); byte += 997) failing.push_back(byte);
  for (std::size_t byte = 4000; byte < 4200; ++byte) failing.push_back(byte);
  for (std::size_t byte = 8100; byte < 8300; ++byte) failing.push_back(byte);
  for (std::size_t byte = bytes.size() - 150; byte < bytes.size(); ++byte) failing.push_back(byte);
  for (const std::size_t byte : failing) {
    SCOPED_TRACE(::testing::Message() << "byte " << byte);
    FakePort port;
    port.failAtByte = byte;
    try {
      PrinterChannel channel(port);
      printEnvelope(settings, address, channel);
      ADD_FAILURE() << "no failure raised";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.step, steps[byte]);
    }
    // Compared whole, so that a failure does not print thousands of bytes.
    EXPECT_TRUE(port.received == bytes.substr(0, byte)) << port.received.size() << " bytes sent";
    EXPECT_EQ(port.writeAttempts, byte + 1);
  }
  FakePort whole;
  PrinterChannel channel(whole);
  printEnvelope(settings, address, channel);
  EXPECT_TRUE(whole.received == bytes);
}

// A network printer found to have reset the connection, while the job's
// bytes are handed over or at its end, tells which byte it did not
// acknowledge: the failure is that byte's step, in any send of the job,
// and the last byte's when it acknowledged them all.
TEST(PrintFaults, AFailureThePrinterPlacesEarlierIsAtTheByteItDidNotTake) {
  const LongJob job = longJob();
  const std::size_t size = job.bytes.size();
  const struct {
    std::optional<std::size_t> failingByte;  // none: at the job's end
    std::uint64_t untaken;
  } cases[] = {
      // clang-format off
      {std::nullopt, 0},    {std::nullopt, 17},       {std::nullopt, 4100},     {std::nullopt, size - 2},
      {std::nullopt, size}, {size - 30, 0},           {size - 30, 9000},        {8200, 4096},
      {8200, 8199},         {30, 12},                 {0, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "failing byte " << c.failingByte.value_or(size) << ", untaken " << c.untaken);
    FakePort port;
    port.failAtByte = c.failingByte;
    port.endJobFault = c.failingByte ? std::nullopt : std::optional(DeviceFault::IoError);
    port.untakenByte = c.untaken;
    try {
      PrinterChannel channel(port);
      printEnvelope(job.settings, job.address, channel);
      ADD_FAILURE() << "no failure raised";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code, 57);
      EXPECT_EQ(error.step, job.steps[std::min<std::uint64_t>(c.untaken, size - 1)]);
    }
  }
}

TEST(PrintFaults, AFailedOpenFailsAtTheSpacingStepWithNothingSent) {
  for (const FaultCode& expected : faultCodes) {
    FakePort port;
    port.openFault = expected.fault;
    try {
      printTwice(runs().front(), port);
      ADD_FAILURE() << "no failure raised";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code, expected.code);
      EXPECT_EQ(error.step, Step::SendSpacing);
    }
    EXPECT_EQ(port.writeAttempts, 0u);
    EXPECT_EQ(port.closes, 0);  // never opened, so nothing to close
  }
}

// The port's reports at the edges of a job: before its first byte (a
// network printer reached again, a print system's job created), after its
// last byte (the printer acknowledging it, the print system accepting it),
// and at the close after a run that went well.
TEST(PrintFaults, AFailureAtTheEdgeOfAJobIsThatEdgesByte) {
  enum class Edge { Start, End, Finish };
  const struct {
    const char* name;
    Edge edge;
    int job;
    DeviceFault fault;
    int code;
    Step step;
    int jobsSentWhole;
  } cases[] = {
      {"first job cannot start", Edge::Start, 1, DeviceFault::Unavailable, 68, Step::SendSpacing, 0},
      {"second job cannot start", Edge::Start, 2, DeviceFault::Unavailable, 68, Step::SendSpacing, 1},
      {"reset before the second job", Edge::Start, 2, DeviceFault::IoError, 57, Step::SendSpacing, 1},
      {"first job not acknowledged", Edge::End, 1, DeviceFault::NotReady, 24, Step::SendResetE, 1},
      {"first job refused at its end", Edge::End, 1, DeviceFault::IoError, 57, Step::SendResetE, 1},
      {"reset as the connection ends", Edge::Finish, 0, DeviceFault::IoError, 57, Step::SendResetE, 2},
  };
  const PrintRun run = runs().front();
  const std::string oneJob = testing::jobBytes(run.job);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePort port;
    if (c.edge == Edge::Start) {
      port.failingJobStart = c.job;
      port.startJobFault = c.fault;
    } else if (c.edge == Edge::End) {
      port.endJobFault = c.fault;
    } else {
      port.finishFault = c.fault;
    }
    std::optional<FatalError> failure;
    try {
      PrinterChannel channel(port);
      printEnvelope(run.settings, run.address, channel);
      printEnvelope(run.settings, run.address, channel);
      channel.finish();
    } catch (const FatalError& error) {
      failure = error;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, c.code);
    EXPECT_EQ(failure->step, c.step);
    std::string expected;
    for (int k = 0; k < c.jobsSentWhole; ++k) expected += oneJob;
    EXPECT_EQ(port.received, expected);
    EXPECT_EQ(port.closes, 1);
  }
}

}  // namespace
}  // namespace quimbrel
