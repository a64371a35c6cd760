#include "print/print_job.h"

#include <initializer_list>

namespace quimbrel {
namespace {

// One piece of a printer line and the step its bytes fail at.
struct Piece {
  std::string_view bytes;
  Step step;
};

// Writes the pieces, then the line end, which belongs to the last piece.
void writeLine(PrinterPieces& lines, std::initializer_list<Piece> pieces) {
  for (const Piece& piece : pieces) lines.write(piece.bytes, piece.step);
  lines.lineEnd((pieces.end() - 1)->step);
}

// The float counter of the empty-line loop stops growing at 2^24: adding 1.0
// to 16,777,216 gives 16,777,216 again. The loop ends there, so a topLines
// of 16,777,216 or more gives exactly 16,777,216 empty lines.
constexpr float emptyLineCounterLimit = 16777216.0f;

template <typename LineEnd>
void writeEmptyLines(float topLines, LineEnd lineEnd) {
  for (float counter = 1.0f; counter <= topLines; counter += 1.0f) {
    lineEnd();
    if (counter == emptyLineCounterLimit) break;
  }
}

// Up to this many empty lines are made once with the lines around them
// (well within the channel's queue, which then sends the job as before).
constexpr float emptyLinesMadeOnce = 512.0f;

}  // namespace

// Where the empty lines are few, every line before the address is made
// here, so that each envelope appends them in one step.
EnvelopeJob::EnvelopeJob(const Settings& settings) {
  const bool proportional = settings.fontMode == "PROPORTIONAL";
  writeLine(opening_, {{proportional ? "\x1B(s1P" : "\x1B(s0P", Step::SendSpacing}});
  writeLine(opening_, {{proportional ? "\x1B(s4101T" : "\x1B(s3T", Step::SendTypeface}});
  writeLine(opening_, {{"\x1B", Step::SendLandscapeEsc},
                       {"&", Step::SendLandscapeAmpersand},
                       {"l", Step::SendLandscapeL},
                       {"1", Step::SendLandscape1},
                       {"O", Step::SendLandscapeO}});

  const bool fewEmptyLines = settings.topLines <= emptyLinesMadeOnce;
  topLinesEach_ = fewEmptyLines ? 0.0f : settings.topLines;
  if (fewEmptyLines) writeEmptyLines(settings.topLines, [this] { opening_.lineEnd(Step::SendEmptyLines); });
  PrinterPieces& marginLine = fewEmptyLines ? opening_ : margin_;
  const Text margin = numberText(settings.leftMargin);
  writeLine(marginLine, {{"\x1B", Step::SendMarginEsc},
                         {"&", Step::SendMarginAmpersand},
                         {"a", Step::SendMarginA},
                         {margin, Step::SendMarginNumber},
                         {"L", Step::SendMarginL}});

  writeLine(closing_, {{"\x1B", Step::SendEjectEsc},
                       {"&", Step::SendEjectAmpersand},
                       {"l", Step::SendEjectL},
                       {"0", Step::SendEject0},
                       {"H", Step::SendEjectH}});
  writeLine(closing_, {{"\x1B", Step::SendResetEsc}, {"E", Step::SendResetE}});
}

// Every line ends with a line end, so each set of lines made once starts
// at column 0.
void EnvelopeJob::print(const AddressBlock& address, PrinterChannel& channel) const {
  channel.beginJob();
  channel.writeLines(opening_);
  writeEmptyLines(topLinesEach_, [&channel] { channel.lineEnd(Step::SendEmptyLines); });
  channel.writeLines(margin_);
  for (int k = 1; k <= 5; ++k) {
    channel.writeLine(address[static_cast<std::size_t>(k - 1)], sendAddressStep(k));
  }
  channel.writeLines(closing_);
  channel.endJob();
}

void printEnvelope(const Settings& settings, const AddressBlock& address, PrinterChannel& channel) {
  EnvelopeJob(settings).print(address, channel);
}

}  // namespace quimbrel
