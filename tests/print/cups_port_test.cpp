// Print-system queues and IPP printers, against a scheduler and an IPP
// printer of the test's own. Each envelope is one job; a failure is a code
// at a step, with the library's own words, and leaves no half envelope.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "app/pdf_module_loader.h"
#include "errors/cause.h"
#include "errors/endings.h"
#include "errors/signals.h"
#include "print/cups_port.h"
#include "print/lpt1_port.h"
#include "print/print_job.h"
#include "tests/print/print_system_run.h"
#include "tests/support/fake_port.h"
#include "tests/support/job_bytes.h"
#include "tests/support/print_servers.h"
#include "tests/support/scoped_variable.h"

namespace quimbrel {
namespace {

using namespace std::chrono_literals;
using testing::drawingModule;
using testing::LoopbackPrinter;
using testing::Outcome;
using testing::PrivateIppPrinter;
using testing::PrivatePrintServer;
using testing::useServer;

constexpr auto arrivalWait = 20s;  // a hang guard, not a speed figure

const Settings settings{"PROPORTIONAL", 2.0f, 20.0f};
const AddressBlock firstAddress = {"Ms A. Reader", "12 Long Road", "", "Townsville", "TS1 2AB"};
const AddressBlock secondAddress = {"Mr B. Writer", std::string(100, 'b'), "c", "d", "e"};

// One envelope to `target` from a thread of its own: the library reads
// where its certificates lie (CUPS_STATEDIR) once on each thread.
Outcome printRunOnNewThread(CupsTarget target, std::chrono::milliseconds answerWait) {
  Outcome outcome;
  std::thread([&] {
    CupsPort port(std::move(target), nullptr, 2s, answerWait);
    outcome = testing::printRun(settings, port, {firstAddress});
  }).join();
  return outcome;
}

// The failure table of the closing note, printed as each case runs.
void note(const char* name, const Outcome& outcome) {
  if (!outcome.failure) return;
  std::printf("failure case | %s | %d | step %d | %s\n", name, outcome.failure->code,
              static_cast<int>(outcome.failure->step), outcome.words().c_str());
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
    const auto port = makePrinterPort(route.redirection, drawingModule());
    ASSERT_NE(dynamic_cast<CupsPort*>(port.get()), nullptr);
    const Outcome outcome = testing::printRun(settings, *port, {firstAddress, secondAddress});
    ASSERT_FALSE(outcome.failure) << outcome.words();
    jobsSoFar += 2;
    const std::vector<std::string> jobs = printer.jobs(jobsSoFar, arrivalWait);
    ASSERT_EQ(jobs.size(), jobsSoFar);
    EXPECT_EQ(jobs[jobsSoFar - 2], testing::jobBytes(settings, firstAddress));
    EXPECT_EQ(jobs[jobsSoFar - 1], testing::jobBytes(settings, secondAddress));
  }
  std::vector<std::string> titles;
  jobsOf("office", titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"Envelope 1 (quimbrel)", "Envelope 2 (quimbrel)", "Envelope 1 (quimbrel)",
                                              "Envelope 2 (quimbrel)"}));
}

// The user may take long over the next envelope; the server closes a
// connection left idle (here after a second), and the next job goes over
// a new one.
TEST(CupsQueue, TheNextEnvelopeGoesOutAfterTheServerClosedTheIdleConnection) {
  const testing::TempDir home;
  LoopbackPrinter printer;
  PrivatePrintServer server("Timeout 1\n");
  ASSERT_EQ(server.failure(), "");
  ASSERT_TRUE(server.addRawQueue("office", printer.uri()));
  useServer(server.address(), home.path());
  CupsPort port({CupsTarget::Kind::Queue, "office"});
  PrinterChannel channel(port);
  printEnvelope(settings, firstAddress, channel);
  std::this_thread::sleep_for(3s);
  EXPECT_NO_THROW(printEnvelope(settings, secondAddress, channel));
  channel.finish();
  const std::vector<std::string> jobs = printer.jobs(2, arrivalWait);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1], testing::jobBytes(settings, secondAddress));
}

// A queue of the local server that asks for a login: the library's own
// way in, the server's certificate for this machine's users, needs no
// password and still works; without it the queue is one that wants a
// login, like any other.
TEST(CupsQueue, TheLocalServersOwnLoginNeedsNoPassword) {
  const testing::TempDir home;
  const testing::TempDir noCertificates;
  LoopbackPrinter printer;
  if (::getuid() != 0) GTEST_SKIP() << "the server's certificate for its administrators is root's";
  PrivatePrintServer server("<Location /printers>\nAuthType Basic\nRequire user @SYSTEM\n</Location>\n");
  ASSERT_EQ(server.failure(), "");
  ASSERT_TRUE(server.addRawQueue("office", printer.uri()));
  useServer(server.address(), home.path());
  const struct {
    const char* name;
    std::string certificates;  // where the library looks for the server's certificate
    std::optional<Failure> failure;
  } cases[] = {
      {"with the server's certificate", server.folder() + "/state", std::nullopt},
      {"without it", noCertificates.path(), Failure::PrintSystemLogin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedVariable certificates("CUPS_STATEDIR", c.certificates.c_str());
    const Outcome outcome = printRunOnNewThread({CupsTarget::Kind::Queue, "office"}, 30s);
    ASSERT_EQ(outcome.failure.has_value(), c.failure.has_value()) << outcome.words();
    if (c.failure) {
      ASSERT_TRUE(outcome.failure->cause);
      EXPECT_EQ(outcome.failure->cause->failure, *c.failure);
      EXPECT_EQ(outcome.failure->code, 68);
    }
  }
  EXPECT_EQ(printer.jobs(1, arrivalWait), std::vector<std::string>{testing::jobBytes(settings, firstAddress)});
}

// Over TLS the handshake is a step of its own after the connect, to the
// address that answered ("localhost" has two); the envelope arrives as
// over plain IPP. The library keeps the printer's certificate under HOME.
TEST(CupsPrinter, AnIppsPrinterGetsTheEnvelopeOverTls) {
  const PrivateIppPrinter ippPrinter;
  ASSERT_EQ(ippPrinter.failure(), "");
  const testing::TempDir home;
  const testing::ScopedVariable homeFolder("HOME", home.path().c_str());
  const Outcome outcome = printRunOnNewThread({CupsTarget::Kind::Printer, ippPrinter.secureUri()}, 30s);
  ASSERT_FALSE(outcome.failure) << outcome.words();
  const std::vector<testing::KeptDocument> documents = ippPrinter.documents(1, arrivalWait);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].bytes, testing::jobBytes(settings, firstAddress));
}

// The envelope is PCL, to a printer that lists it in either case (IPP
// compares MIME types without regard to case), under the printer's own
// spelling of it.
TEST(CupsPrinter, TwoEnvelopesReachAnIppPrinterDirectlyAsTwoDocuments) {
  const char* const printers[] = {"application/vnd.hp-PCL,application/vnd.cups-raw", "application/vnd.hp-pcl"};
  for (const char* formats : printers) {
    SCOPED_TRACE(formats);
    const PrivateIppPrinter ippPrinter(formats);
    ASSERT_EQ(ippPrinter.failure(), "");
    const auto port = makePrinterPort(ippPrinter.uri(), drawingModule());
    ASSERT_NE(dynamic_cast<CupsPort*>(port.get()), nullptr);
    const Outcome outcome = testing::printRun(settings, *port, {firstAddress, secondAddress});
    ASSERT_FALSE(outcome.failure) << outcome.words();
    const std::vector<testing::KeptDocument> documents = ippPrinter.documents(2, arrivalWait);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0].bytes, testing::jobBytes(settings, firstAddress));
    EXPECT_EQ(documents[1].bytes, testing::jobBytes(settings, secondAddress));
    for (const testing::KeptDocument& document : documents) {
      EXPECT_TRUE(document.fileName.ends_with(".pcl")) << document.fileName;
    }
    EXPECT_EQ(dynamic_cast<CupsPort&>(*port).format(), DocumentFormat::Pcl);
  }
}

// The real port, with something done to the print server or the job just
// before byte `at` of the run is handed over, or before the job's end when
// `at` is past its bytes.
struct InterruptedPort : PrinterPort {
  InterruptedPort(PrinterPort& port, std::size_t at, std::function<std::optional<DeviceFault>()> interruption)
      : port(port), at(at), interruption(std::move(interruption)) {}
  std::optional<DeviceFault> open() override { return port.open(); }
  std::optional<DeviceFault> startJob() override { return port.startJob(); }
  std::optional<DeviceFault> writeByte(std::uint8_t byte) override {
    if (const auto fault = interruptAt(written++)) return fault;
    return port.writeByte(byte);
  }
  std::optional<DeviceFault> endJob() override {
    if (const auto fault = interruptAt(at > written ? at : written)) return fault;
    return port.endJob();
  }
  void close() override { port.close(); }
  std::optional<DeviceFault> finish() override { return port.finish(); }
  std::optional<Cause> faultCause() const override { return port.faultCause(); }

  std::optional<DeviceFault> interruptAt(std::size_t moment) {
    if (moment != at || done) return std::nullopt;
    done = true;
    return interruption();
  }

  PrinterPort& port;
  std::size_t at;
  std::function<std::optional<DeviceFault>()> interruption;
  std::size_t written = 0;
  bool done = false;
};

// The step of each byte of the first envelope.
std::vector<Step> firstEnvelopeSteps() {
  const std::vector<testing::JobSegment> job = testing::jobSegments(
      {.emptyLines = 2, .marginText = " 20 ", .lines = {"Ms A. Reader", "12 Long Road", "", "Townsville", "TS1 2AB"}});
  EXPECT_EQ(testing::bytesOf(job), testing::jobBytes(settings, firstAddress));
  return testing::stepsOf(job);
}

// Nothing sent: the run fails at the first byte, before any job exists.
TEST_F(CupsPortTest, WhatCannotTakeAJobIsUnavailableWithNothingSent) {
  const testing::LocalListener silent;  // takes connections, never answers
  const struct {
    const char* name;
    std::string redirection;
    std::string serverAddress;
    bool rejecting;
    int code;
  } cases[] = {
      {"queue unknown", "cups:nosuch", server.address(), false, 68},
      {"no default destination", "cups:", server.address(), false, 68},
      {"queue not accepting jobs", "cups:office", server.address(), true, 68},
      {"server down", "cups:office", "127.0.0.1:" + std::to_string(testing::freeLoopbackPort()), false, 68},
      {"printer not reachable", "ipp://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/ipp/print",
       server.address(), false, 68},
      {"server does not answer", "cups:office", silent.address(), false, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useServer(c.serverAddress, home.path());
    if (c.rejecting) {
      ASSERT_TRUE(server.rejectJobs("office"));
    }
    const bool direct = c.redirection.starts_with("ipp:");
    CupsPort port({direct ? CupsTarget::Kind::Printer : CupsTarget::Kind::Queue,
                   c.redirection.substr(direct ? 0 : std::string_view("cups:").size())},
                  nullptr, 2s, 300ms);
    const Outcome outcome = testing::printRun(settings, port, {firstAddress});
    note(c.name, outcome);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, c.code);
    EXPECT_EQ(outcome.failure->step, Step::SendSpacing);
    EXPECT_NE(outcome.words(), "");
  }
  useServer(server.address(), home.path());
  std::vector<std::string> titles;
  jobsOf("office", titles);
  EXPECT_TRUE(titles.empty());
}

// A job that fails on its way is cancelled in the queue: none of it prints.
TEST_F(CupsPortTest, AJobThatFailsMidwayIsCancelled) {
  constexpr std::size_t failingByte = 60;
  CupsPort cups({CupsTarget::Kind::Queue, "office"});
  InterruptedPort port(cups, failingByte, [] { return DeviceFault::IoError; });
  const Outcome outcome = testing::printRun(settings, port, {firstAddress});
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->step, firstEnvelopeSteps()[failingByte]);
  std::vector<std::string> titles;
  const std::vector<cups_job_t> jobs = jobsOf("office", titles);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
}

// Killed before a byte, the failure is that byte's; killed before the
// job's end, it is the last byte's, when the finish finds no server.
TEST_F(CupsPortTest, AServerKilledDuringAJobIsAnIoErrorAtTheByteItWasLostAt) {
  const std::vector<Step> steps = firstEnvelopeSteps();
  const struct {
    const char* name;
    std::size_t killedBefore;
    Step failingStep;
  } cases[] = {
      {"server killed during a job", 60, steps[60]},
      {"server killed before the job's end", steps.size() + 1, steps.back()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrivatePrintServer dying;
    ASSERT_EQ(dying.failure(), "");
    ASSERT_TRUE(dying.addRawQueue("office", printer.uri()));
    useServer(dying.address(), home.path());
    CupsPort cups({CupsTarget::Kind::Queue, "office"}, nullptr, 2s, 2s);
    InterruptedPort port(cups, c.killedBefore, [&dying]() -> std::optional<DeviceFault> {
      dying.kill();
      return std::nullopt;
    });
    const Outcome outcome = testing::printRun(settings, port, {firstAddress});
    note(c.name, outcome);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, 57);
    EXPECT_NE(outcome.words(), "");
    EXPECT_EQ(outcome.failure->step, c.failingStep);
  }
  EXPECT_TRUE(printer.jobs(1, 0ms).empty());
}

// A printer that asks for a login is never given one: the library's own
// prompt never comes, no credentials go out (not even the local print
// server's certificates, which the library has where it looks), and the
// printer is unavailable with nothing sent. One that redirects every
// request is asked again and again until the answer wait ends the call.
TEST(CupsHostileServer, NoLoginIsGivenAndNoRedirectLoopOutlastsTheAnswerWait) {
  using Answer = testing::HostileIppServer::Answer;
  const testing::TempDir state;
  std::filesystem::create_directory(std::filesystem::path(state.path()) / "certs");
  for (const std::string& owner : {std::to_string(::getpid()), std::string("0")}) {
    testing::writeFile(std::filesystem::path(state.path()) / "certs" / owner, "0123456789abcdef0123456789abcdef");
  }
  const struct {
    const char* name;
    Answer answer;
    int code;
    Failure cause;
  } cases[] = {
      {"Basic login", Answer::BasicLogin, 68, Failure::PrintSystemLogin},
      {"Negotiate login", Answer::NegotiateLogin, 68, Failure::PrintSystemLogin},
      {"the local server's login", Answer::LocalLogin, 68, Failure::PrintSystemLogin},
      {"301 to a closed port", Answer::RedirectLoop, 24, Failure::PrintSystemNoAnswer},
      {"307 to another port", Answer::RedirectElsewhere, 24, Failure::PrintSystemNoAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::HostileIppServer server(c.answer);
    const testing::ScopedVariable certificates("CUPS_STATEDIR", state.path().c_str());
    const Outcome outcome = printRunOnNewThread({CupsTarget::Kind::Printer, server.uri()}, 300ms);
    note(c.name, outcome);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, c.code);
    EXPECT_EQ(outcome.failure->step, Step::SendSpacing);
    ASSERT_TRUE(outcome.failure->cause);
    EXPECT_EQ(outcome.failure->cause->failure, c.cause);
    EXPECT_GE(server.requests(), 1);
    EXPECT_FALSE(server.sawCredentials());
  }
}

// A printer that takes no PCL is sent each envelope drawn: the pages
// that arrive, and where their first line's ink lands, are checked by
// the tests of every road to paper (envelope_paths_test).

// An envelope without text feeds nothing from a PCL printer, so it makes
// no job; a document that cannot be made (the program's drawing module
// missing) is an I/O error at the envelope's last byte, and leaves no job
// behind: the document is made before the job is created.
TEST(CupsPdf, AnEnvelopeWithoutTextPrintsNothingAndAFailedPdfNothingEither) {
  const PrivateIppPrinter ippPrinter("application/pdf");
  ASSERT_EQ(ippPrinter.failure(), "");
  const auto port = makePrinterPort(ippPrinter.uri(), drawingModule());
  const Outcome outcome = testing::printRun(settings, *port, {AddressBlock{}, firstAddress});
  ASSERT_FALSE(outcome.failure) << outcome.words();
  const std::vector<testing::KeptDocument> documents = ippPrinter.documents(1, arrivalWait);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_TRUE(documents[0].fileName.starts_with("1-")) << "a job for the envelope without text";

  const auto failing = makePrinterPort(ippPrinter.uri(), documentMakerFromModule("/nonexistent/libquimbrel-pdf.so"));
  const Outcome failed = testing::printRun(settings, *failing, {firstAddress});
  note("PDF not made", failed);
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(failed.failure->code, 57);
  EXPECT_EQ(failed.failure->step, firstEnvelopeSteps().back());
  EXPECT_NE(failed.words().find("cannot load the PDF module: /nonexistent/libquimbrel-pdf.so"), std::string::npos)
      << failed.words();
  const std::string line = causeLine(*failed.failure);
  EXPECT_TRUE(line.ends_with("; nothing was sent")) << line;
  std::this_thread::sleep_for(200ms);  // what a job created would have left by now
  EXPECT_EQ(ippPrinter.documents(2, 0ms).size(), 1u);
}

}  // namespace
}  // namespace quimbrel
