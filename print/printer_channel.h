#pragma once
// The one connection to the printer for the whole run, with its output
// column and the automatic line break after 80 counted columns.

#include <cstdint>
#include <optional>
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
  // Marks the start of a job: before its first byte the port may check its
  // connection, and a failure there is that byte's failure.
  void beginJob() { jobStarting_ = true; }
  // CR LF; the column goes back to 0.
  void lineEnd(Step step);
  // Closes the port if it was opened; sends nothing. Safe to call twice.
  void close();

  bool isOpen() const { return open_; }
  std::uint8_t column() const { return column_; }

 private:
  void add(std::uint8_t byte);
  void sendPending(Step step);
  void raiseIf(const std::optional<DeviceFault>& fault, Step step) const;

  PrinterPort& port_;
  bool open_ = false;
  bool jobStarting_ = false;
  std::uint8_t column_ = 0;
  std::vector<std::uint8_t> pending_;  // the bytes of one write, after the column rules
};

}  // namespace quimbrel
