// One envelope through a print server of the benchmark's own: the program
// printing to a raw queue (LPT1=cups:QUEUE) from its start to its end,
// against the print system's own client sending the same bytes to the same
// queue as raw data, the runs of the two taking turns. And one envelope as
// the PWG raster the program draws, to an IPP test printer that takes only
// that, against the print system's client sending the envelope's PDF to a
// driverless queue in front of the same printer, which makes its raster.

#include <fstream>
#include <stdexcept>

#include "bench/headless_run.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "bench/recording_port.h"
#include "pcl/envelope_drawing.h"
#include "print/print_job.h"
#include "tests/support/files.h"
#include "tests/support/print_servers.h"

namespace quimbrel::bench {
namespace {

using namespace std::chrono_literals;

const AddressBlock address = {"Ada Example", "1 Main Street", "Springfield", "", "Far Country"};

std::string envelopeBytes() {
  RecordingPort port;
  PrinterChannel channel(port);
  // The settings of env.dat in the set-up directory.
  printEnvelope(Settings{"PROPORTIONAL", 3, 10}, address, channel);
  return port.bytes;
}

std::string keysOfOneEnvelope() {
  std::string keys;
  for (const Text& line : address) keys += line + "\r";
  return keys + "YN";
}

// Until the printer holds `count` whole documents, in milliseconds.
double untilKept(const testing::PrivateIppPrinter& printer, std::size_t count) {
  const auto start = std::chrono::steady_clock::now();
  if (printer.documents(count, 30s).size() != count) throw std::runtime_error("a document did not reach the printer");
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

Figure envelopeThroughPrintServer(const Setup& setup) {
  testing::LoopbackPrinter printer;
  testing::PrivatePrintServer server;
  if (!server.failure().empty()) throw std::runtime_error(server.failure());
  if (!server.addRawQueue("envelopes", printer.uri())) throw std::runtime_error("no raw queue on the print server");

  const std::filesystem::path keys = setup.directory / "keys-one-envelope";
  const std::filesystem::path bytes = setup.directory / "envelope.pcl";
  const std::filesystem::path output = setup.directory / "output";
  const std::string envelope = envelopeBytes();
  std::ofstream(keys, std::ios::binary) << keysOfOneEnvelope();
  std::ofstream(bytes, std::ios::binary) << envelope;
  // No user defaults of the real home folder, only the private server.
  const std::vector<std::string> environment = {"CUPS_SERVER=" + server.address(), "HOME=" + setup.directory.string(),
                                                "LPT1=cups:envelopes"};
  std::size_t jobs = 0;
  // Each run counts only once its job has reached the printer whole.
  const auto timedRun = [&](const std::vector<std::string>& command) {
    const double seconds = timedHeadlessRun(command, setup, environment, keys, output);
    const std::vector<std::string> arrived = printer.jobs(++jobs, 20s);
    if (arrived.size() != jobs || arrived.back() != envelope) {
      throw std::runtime_error("a job did not reach the printer whole: " + command[0]);
    }
    return seconds * 1000;
  };
  std::vector<double> programTimes;
  std::vector<double> clientTimes;
  for (int run = 0; run < setup.runs; ++run) {
    programTimes.push_back(timedRun({setup.program.string()}));
    clientTimes.push_back(
        timedRun({"/usr/bin/lp", "-h", server.address(), "-d", "envelopes", "-o", "raw", "-s", bytes.string()}));
  }
  // clang-format off
  return {"one envelope through a print server queue", "ms", median(programTimes),
          {"lp", median(clientTimes), medianRatio(programTimes, clientTimes)}, Aim::AtMost, 1.25};
  // clang-format on
}

// Each run counts from the fork to the moment the printer holds the whole
// raster: the program's ends once the printer has it; the client's once
// the server has the job, which its filters then make into raster.
std::vector<Figure> envelopeAsRaster(const Setup& setup) {
  testing::PrivateIppPrinter printer("image/pwg-raster");
  testing::PrivatePrintServer server;
  if (!printer.failure().empty()) throw std::runtime_error(printer.failure());
  if (!server.failure().empty()) throw std::runtime_error(server.failure());
  if (!server.addDriverlessQueue("raster", printer.uri())) throw std::runtime_error("no driverless queue");

  const std::filesystem::path keys = setup.directory / "keys-one-envelope";
  const std::filesystem::path pdf = setup.directory / "envelope.pdf";
  const std::filesystem::path output = setup.directory / "output";
  testing::writeFile(keys, keysOfOneEnvelope());
  testing::writeFile(pdf, pcl::pdfOfJobOn(envelopeBytes(), pcl::com10));
  const std::vector<std::string> environment = {"CUPS_SERVER=" + server.address(), "HOME=" + setup.directory.string(),
                                                "LPT1=" + printer.uri()};
  std::size_t documents = 0;
  const auto timedRun = [&](const std::vector<std::string>& command) {
    const double seconds = timedHeadlessRun(command, setup, environment, keys, output);
    return seconds * 1000 + untilKept(printer, ++documents);
  };
  std::vector<double> programTimes;
  std::vector<double> clientTimes;
  std::vector<double> programBytes;
  std::vector<double> clientBytes;
  for (int run = 0; run < setup.runs; ++run) {
    programTimes.push_back(timedRun({setup.program.string()}));
    programBytes.push_back(static_cast<double>(printer.documents(documents, 0ms).back().bytes.size()));
    clientTimes.push_back(
        timedRun({"/usr/bin/lp", "-h", server.address(), "-d", "raster", "-o", "media=na_number-10_4.125x9.5in", "-o",
                  "orientation-requested=3", "-o", "print-scaling=none", "-s", pdf.string()}));
    clientBytes.push_back(static_cast<double>(printer.documents(documents, 0ms).back().bytes.size()));
  }
  // clang-format off
  return {{"one envelope as PWG raster to an IPP printer", "ms", median(programTimes),
           {"lp", median(clientTimes), medianRatio(programTimes, clientTimes)}, Aim::AtMost, 1.0},
          {"one envelope as PWG raster: its bytes", "bytes", median(programBytes),
           {"lp", median(clientBytes)}, Aim::AtMost, 1.0}};
  // clang-format on
}

}  // namespace quimbrel::bench
