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
void writeLine(PrinterChannel& channel, std::initializer_list<Piece> pieces) {
  for (const Piece& piece : pieces) channel.write(piece.bytes, piece.step);
  channel.lineEnd((pieces.end() - 1)->step);
}

// The float counter of the empty-line loop stops growing at 2^24: adding 1.0
// to 16,777,216 gives 16,777,216 again. The loop ends there, so a topLines
// of 16,777,216 or more gives exactly 16,777,216 empty lines.
constexpr float emptyLineCounterLimit = 16777216.0f;

void writeEmptyLines(PrinterChannel& channel, float topLines) {
  for (float counter = 1.0f; counter <= topLines; counter += 1.0f) {
    channel.lineEnd(Step::SendEmptyLines);
    if (counter == emptyLineCounterLimit) break;
  }
}

}  // namespace

void printEnvelope(const Settings& settings, const AddressBlock& address, PrinterChannel& channel) {
  const bool proportional = settings.fontMode == "PROPORTIONAL";
  channel.beginJob();

  writeLine(channel, {{proportional ? "\x1B(s1P" : "\x1B(s0P", Step::SendSpacing}});
  writeLine(channel, {{proportional ? "\x1B(s4101T" : "\x1B(s3T", Step::SendTypeface}});
  writeLine(channel, {{"\x1B", Step::SendLandscapeEsc},
                      {"&", Step::SendLandscapeAmpersand},
                      {"l", Step::SendLandscapeL},
                      {"1", Step::SendLandscape1},
                      {"O", Step::SendLandscapeO}});
  writeEmptyLines(channel, settings.topLines);

  const Text margin = numberText(settings.leftMargin);
  writeLine(channel, {{"\x1B", Step::SendMarginEsc},
                      {"&", Step::SendMarginAmpersand},
                      {"a", Step::SendMarginA},
                      {margin, Step::SendMarginNumber},
                      {"L", Step::SendMarginL}});

  for (int k = 1; k <= 5; ++k) {
    writeLine(channel, {{address[static_cast<std::size_t>(k - 1)], sendAddressStep(k)}});
  }

  writeLine(channel, {{"\x1B", Step::SendEjectEsc},
                      {"&", Step::SendEjectAmpersand},
                      {"l", Step::SendEjectL},
                      {"0", Step::SendEject0},
                      {"H", Step::SendEjectH}});
  writeLine(channel, {{"\x1B", Step::SendResetEsc}, {"E", Step::SendResetE}});
  channel.endJob();
}

}  // namespace quimbrel
