// Print-system queues and IPP printers, against a scheduler and an IPP
// printer of the test's own. Each envelope is one job; a failure is a code
// at a step, with the library's own words, and leaves no half envelope.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "errors/endings.h"
#include "errors/signals.h"
#include "print/cups_port.h"
#include "print/lpt1_port.h"
#include "print/print_job.h"
#include "tests/support/fake_port.h"
#include "tests/support/print_servers.h"

namespace quimbrel {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPrinter;
using testing::PrivateIppPrinter;
using testing::PrivatePrintServer;

constexpr auto arrivalWait = 20s;  // a hang guard, not a speed figure

const Settings settings{"PROPORTIONAL", 2.0f, 20.0f};
const AddressBlock firstAddress = {"Ms A. Reader", "12 Long Road", "", "Townsville", "TS1 2AB"};
const AddressBlock secondAddress = {"Mr B. Writer", std::string(100, 'b'), "c", "d", "e"};

// What the job sends for an envelope, as the print job itself writes it.
std::string jobBytes(const AddressBlock& address) {
  fixtures::FakePort port;
  PrinterChannel channel(port);
  printEnvelope(settings, address, channel);
  return port.received;
}

// The library looks at the private server only, with no user defaults
// from the real home folder.
void useServer(const std::string& address, const std::string& home, const char* defaultDestination = nullptr) {
  ::setenv("CUPS_SERVER", address.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("PRINTER");
  if (defaultDestination != nullptr) {
    ::setenv("LPDEST", defaultDestination, 1);
  } else {
    ::unsetenv("LPDEST");
  }
  cupsSetServer(nullptr);  // read the environment again
}

struct Outcome {
  std::optional<FatalError> failure;
  std::string words;
};

// Prints the envelopes through `port` and finishes the run.
Outcome printRun(PrinterPort& port, const std::vector<AddressBlock>& envelopes) {
  Outcome outcome;
  try {
    PrinterChannel channel(port);
    for (const AddressBlock& address : envelopes) printEnvelope(settings, address, channel);
    channel.finish();
  } catch (const FatalError& error) {
    outcome.failure = error;
  }
  if (auto* cups = dynamic_cast<CupsPort*>(&port)) outcome.words = cups->failureWords();
  return outcome;
}

// The failure table of the closing note, printed as each case runs.
void note(const char* name, const Outcome& outcome) {
  if (!outcome.failure) return;
  std::printf("failure case | %s | %d | step %d | %s\n", name, outcome.failure->code,
              static_cast<int>(outcome.failure->step), outcome.words.c_str());
}

std::vector<cups_job_t> jobsOf(const char* queue, std::vector<std::string>& titles) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  std::vector<cups_job_t> copied(jobs, jobs + std::max(count, 0));
  for (const cups_job_t& job : copied) titles.emplace_back(job.title);
  std::vector<cups_job_t> result = copied;
  cupsFreeJobs(count, jobs);
  for (cups_job_t& job : result) job.title = nullptr;  // freed with the list
  return result;
}

class CupsPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server.failure(), "");
    ASSERT_TRUE(server.addRawQueue("office", printer.uri()));
    useServer(server.address(), home.path());
  }

  testing::TempDir home;
  LoopbackPrinter printer;
  PrivatePrintServer server;
};

TEST_F(CupsPortTest, TwoEnvelopesAreTwoNamedJobsOfTheQueueByteForByte) {
  const struct {
    const char* name;
    const char* redirection;
    const char* lpdest;
  } routes[] = {
      {"a queue by name", "cups:office", nullptr},
      {"the default destination from LPDEST", "cups:", "office"},
  };
  std::size_t jobsSoFar = 0;
  for (const auto& route : routes) {
    SCOPED_TRACE(route.name);
    useServer(server.address(), home.path(), route.lpdest);
    const auto port = makePrinterPort(route.redirection);
    const Outcome outcome = printRun(*port, {firstAddress, secondAddress});
    ASSERT_FALSE(outcome.failure) << outcome.words;
    jobsSoFar += 2;
    const std::vector<std::string> jobs = printer.jobs(jobsSoFar, arrivalWait);
    ASSERT_EQ(jobs.size(), jobsSoFar);
    EXPECT_EQ(jobs[jobsSoFar - 2], jobBytes(firstAddress));
    EXPECT_EQ(jobs[jobsSoFar - 1], jobBytes(secondAddress));
  }
  std::vector<std::string> titles;
  jobsOf("office", titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"Envelope 1 (quimbrel)", "Envelope 2 (quimbrel)",
                                              "Envelope 1 (quimbrel)", "Envelope 2 (quimbrel)"}));
}

// The envelope is PCL; a printer that does not list PCL gets raw data.
TEST(CupsPrinter, TwoEnvelopesReachAnIppPrinterDirectlyAsTwoDocuments) {
  const struct {
    const char* formats;
    const char* extension;
  } printers[] = {
      {"application/vnd.hp-PCL,application/vnd.cups-raw", ".pcl"},
      {"application/vnd.cups-raw", ".dat"},
  };
  for (const auto& listed : printers) {
    SCOPED_TRACE(listed.formats);
    const PrivateIppPrinter ippPrinter(listed.formats);
    ASSERT_EQ(ippPrinter.failure(), "");
    const auto port = makePrinterPort(ippPrinter.uri());
    const Outcome outcome = printRun(*port, {firstAddress, secondAddress});
    ASSERT_FALSE(outcome.failure) << outcome.words;
    const std::vector<testing::KeptDocument> documents = ippPrinter.documents(2, arrivalWait);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].bytes, jobBytes(firstAddress));
    EXPECT_EQ(documents[1].bytes, jobBytes(secondAddress));
    for (const testing::KeptDocument& document : documents) {
      EXPECT_TRUE(document.fileName.ends_with(listed.extension)) << document.fileName;
    }
  }
}

}  // namespace
}  // namespace quimbrel
