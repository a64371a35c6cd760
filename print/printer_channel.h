#pragma once
// The one connection to the printer for the whole run, with its output
// column and the automatic line break after 80 counted columns.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "errors/fatal_error.h"
#include "print/printer_port.h"

namespace quimbrel {

class PrinterChannel {
 public:
  explicit PrinterChannel(PrinterPort& port) : port_(port) {}
  ~PrinterChannel() { close(); }
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Opens the port before the first byte of the run. Every byte, and every
  // automatic break inside the text, fails at `step`.
  void write(std::string_view text, Step step);
  // Marks the start of a job: before its first byte the port starts the
  // job, and a failure there is that byte's failure.
  void beginJob() { jobStarting_ = true; }
  // Marks the end of a job: returns once the printer has all of it. A
  // failure there is the failure of the job's last byte.
  void endJob();
  // CR LF; the column goes back to 0.
  void lineEnd(Step step);
  // Closes the port if it was opened; sends nothing. Safe to call twice.
  void close();
  // The close at the end of a run that went well: a failure the printer
  // reports while the connection ends is raised at the last byte's step.
  void finish();

  bool isOpen() const { return open_; }
  std::uint8_t column() const { return column_; }

 private:
  void add(std::uint8_t byte);
  void send(std::span<const std::uint8_t> bytes, Step step);
  void raiseIf(const std::optional<DeviceFault>& fault, Step step) const;

  PrinterPort& port_;
  bool open_ = false;
  bool jobStarting_ = false;
  Step lastStep_ = Step::SendSpacing;
  std::uint8_t column_ = 0;
  std::vector<std::uint8_t> pending_;  // the bytes of one write, after the column rules
};

}  // namespace quimbrel
