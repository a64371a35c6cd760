#pragma once
// The envelope print job: one PCL 5 byte stream per envelope.

#include <array>

#include "print/printer_channel.h"
#include "print/printer_pieces.h"
#include "settings/settings.h"

namespace quimbrel {

// The five address lines, each 0 to 255 bytes exactly as typed.
using AddressBlock = std::array<Text, 5>;

// The job of every envelope of a run. The lines before and after the
// address depend on the settings alone, so they are made once and queued
// again for each envelope.
class EnvelopeJob {
 public:
  explicit EnvelopeJob(const Settings& settings);

  // Sends the whole job through the channel; raises FatalError at the step
  // of the byte the printer did not take.
  void print(const AddressBlock& address, PrinterChannel& channel) const;

 private:
  // Spacing, typeface, landscape; the empty lines and the margin too
  // where the empty lines are few.
  PrinterPieces opening_;
  // Many empty lines are written for each envelope (a count of millions is
  // not to be held in memory), then the margin.
  float topLinesEach_;
  PrinterPieces margin_;
  PrinterPieces closing_;  // eject, reset
};

// One envelope, with a job made for it alone.
void printEnvelope(const Settings& settings, const AddressBlock& address, PrinterChannel& channel);

// The decimal text of a single as the job writes it: sign or blank, up to
// 7 significant digits, then a blank (30 -> " 30 ", -0.25 -> "-.25 ").
Text numberText(float value);

}  // namespace quimbrel
