// One envelope through a print server of the benchmark's own: the program
// printing to a raw queue (LPT1=cups:QUEUE) from its start to its end,
// against the print system's own client sending the same bytes to the same
// queue as raw data, the runs of the two taking turns.

#include <fstream>
#include <stdexcept>

#include "bench/headless_run.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "bench/recording_port.h"
#include "print/print_job.h"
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
  const std::vector<std::string> environment = {"CUPS_SERVER=" + server.address(),
                                                "HOME=" + setup.directory.string(), "LPT1=cups:envelopes"};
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
    clientTimes.push_back(timedRun({"/usr/bin/lp", "-h", server.address(), "-d", "envelopes", "-o", "raw",
                                    "-s", bytes.string()}));
  }
  return {"one envelope through a print server queue", "ms", median(programTimes),
          {"lp", median(clientTimes), medianRatio(programTimes, clientTimes)}, Aim::AtMost, 1.25};
}

}  // namespace quimbrel::bench
