#pragma once
// The one connection to the printer for the whole run, with its output
// column and the automatic line break after 80 counted columns. The bytes
// of a job are queued as pieces and go to the port in one call at the end
// of the job (or once many are queued), still one write each.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "errors/fatal_error.h"
#include "print/printer_pieces.h"
#include "print/printer_port.h"

namespace quimbrel {

class PrinterChannel {
 public:
  explicit PrinterChannel(PrinterPort& port) : port_(port) {}
  ~PrinterChannel() { close(); }
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Queues `text` after the column rules. The port opens before the first
  // byte of the run is sent. Every byte, and every automatic break inside
  // the text, fails at `step`.
  void write(std::string_view text, Step step) {
    queued_.write(text, step);
    sendIfMany();
  }
  // Queues lines made once, as PrinterPieces::append does: the channel
  // stands at column 0.
  void writeLines(const PrinterPieces& lines) {
    queued_.append(lines);
    sendIfMany();
  }
  // Marks the start of a job: before its first byte the port starts the
  // job, and a failure there is that byte's failure.
  void beginJob() {
    jobStarting_ = true;
    jobBytesSent_ = 0;
    sentSteps_.clear();
  }
  // Marks the end of a job: sends what is queued, and returns once the
  // printer has all of it. A failure there is the failure of the job's
  // last byte.
  void endJob();
  // CR LF queued; the column goes back to 0.
  void lineEnd(Step step) {
    queued_.lineEnd(step);
    sendIfMany();
  }
  // As write(text, step) then lineEnd(step).
  void writeLine(std::string_view text, Step step) {
    queued_.writeLine(text, step);
    sendIfMany();
  }
  // Closes the port if it was opened; sends nothing (bytes still queued are
  // dropped). Safe to call twice.
  void close();
  // The close at the end of a run that went well: a failure the printer
  // reports while the connection ends is raised at the last byte's step.
  void finish();

  bool isOpen() const { return open_; }
  std::uint8_t column() const { return queued_.column(); }

 private:
  // A run of the job's bytes sent before the queued ones, all failing at
  // one step; `end` counts from the job's first byte.
  struct SentSteps {
    std::uint64_t end;
    Step step;
  };

  void sendIfMany();
  void sendQueued();
  std::optional<PieceFault> deliverQueued();
  void keepSentSteps();
  Step stepOfFault(std::size_t piece) const;
  Step stepOfJobByte(std::uint64_t byte) const;
  void raiseIf(const std::optional<DeviceFault>& fault, Step step) const;

  PrinterPort& port_;
  bool open_ = false;
  bool jobStarting_ = false;
  Step lastStep_ = Step::SendSpacing;
  PrinterPieces queued_;
  // Of a job longer than the queue: its bytes sent before the queued ones,
  // and their steps, runs of one step joined (a million empty lines are one
  // run).
  std::uint64_t jobBytesSent_ = 0;
  std::vector<SentSteps> sentSteps_;
};

}  // namespace quimbrel
