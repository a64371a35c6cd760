#pragma once
// Envelopes printed through the print system's library, as the program
// prints them: the private server to use, the drawing module of the build
// tree, and a run of envelopes through a port with what it ended in.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <cups/cups.h>

#include "app/pdf_module_loader.h"
#include "errors/fatal_error.h"
#include "print/print_job.h"
#include "tests/support/fake_port.h"

namespace quimbrel::testing {

// The program's own drawing module, from the build tree.
inline DocumentOfJob drawingModule() {
  const char* binaryDir = std::getenv("QUIMBREL_BINARY_DIR");
  return documentMakerFromModule(std::string(binaryDir != nullptr ? binaryDir : ".") + "/libquimbrel-pdf.so");
}

// What the job sends for an envelope, as the print job itself writes it.
inline std::string jobBytes(const Settings& settings, const AddressBlock& address) {
  fixtures::FakePort port;
  PrinterChannel channel(port);
  printEnvelope(settings, address, channel);
  return port.received;
}

// The library looks at the private server only, with no user defaults
// from the real home folder.
inline void useServer(const std::string& address, const std::string& home, const char* defaultDestination = nullptr) {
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
  // The print system's words for the failure, as the port gave them.
  std::string words() const { return failure && failure->cause ? failure->cause->reason : ""; }
};

// Prints the envelopes through `port` and finishes the run.
inline Outcome printRun(const Settings& settings, PrinterPort& port, const std::vector<AddressBlock>& envelopes) {
  Outcome outcome;
  try {
    PrinterChannel channel(port);
    for (const AddressBlock& address : envelopes) printEnvelope(settings, address, channel);
    channel.finish();
  } catch (const FatalError& error) {
    outcome.failure = error;
  }
  return outcome;
}

}  // namespace quimbrel::testing
