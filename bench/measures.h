#pragma once
// The figures of the benchmark, each the program's measure beside the one
// it is aimed against and the peers' figures for the same job, all taken
// in the same run.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quimbrel::bench {

struct Setup {
  std::filesystem::path program;             // the program as built
  std::filesystem::path installed;           // the program as installed (stripped)
  std::filesystem::path floor;               // write_floor
  std::filesystem::path sharedFloor;         // write_floor linked to the shared C library
  std::filesystem::path addresses;           // quimbrel-addresses, beside the program
  std::filesystem::path peakMemory;          // peak_memory, beside write_floor
  std::vector<std::filesystem::path> peers;  // programs doing the same job: dialog, whiptail
  std::filesystem::path directory;           // holds env.dat; scratch files go here
  int runs = 31;                             // for each median
};

enum class Aim { AtMost, Below, AtLeast };

// What the program's figure is set against.
struct Comparison {
  std::string name;  // "least", "floor", "aim", or the peer's name
  double value;
  // For timed figures: the median of the ratios of runs taken back to back,
  // steadier under a changing machine load than the ratio of the medians.
  std::optional<double> pairedRatio{};

  double ratio(double program) const { return pairedRatio ? *pairedRatio : value != 0 ? program / value : 0; }
};

struct Figure {
  std::string measure;
  std::string unit;
  double program;
  Comparison aimed;
  Aim aim;
  double aimRatio;
  std::vector<Comparison> others{};  // shown, not aimed at

  double ratio() const { return aimed.ratio(program); }
  bool met() const;
};

Figure formDrawingBytes(const Setup& setup);
// Typing at the end of a line, Backspace, a paste of 255 characters, Home
// on that line, a character inserted and one deleted at the front of a
// 200-character line.
std::vector<Figure> lineEditingBytes(const Setup& setup);
// Against the static floor writing the same first frame, and the peers.
Figure startUpTime(const Setup& setup);
// Against the peers at their input box.
Figure peakResidentMemory(const Setup& setup);
Figure installedSize(const Setup& setup);

// SIGTERM, SIGHUP and SIGQUIT at each point where the program waits,
// against the bound of a tenth of a second.
std::vector<Figure> terminationTimes(const Setup& setup);

// quimbrel-addresses on 10,000 and 100,000 CSV rows and 10,000 cards
// against awk writing the same keystrokes; its peak memory at 100,000 rows
// against that at 1,000.
std::vector<Figure> addressListFigures(const Setup& setup);

enum class PrinterKind { Null, PseudoTerminal };
Figure envelopesPerSecond(const Setup& setup, PrinterKind printer);
// From the start to the end of a run printing one envelope to a raw queue
// of a private print server, against lp -o raw of the same bytes.
Figure envelopeThroughPrintServer(const Setup& setup);
// From the start of a run printing one envelope to an IPP printer that
// takes only PWG raster until the printer holds it, and the raster's size,
// against lp of the envelope's PDF to a driverless queue of that printer.
std::vector<Figure> envelopeAsRaster(const Setup& setup);

}  // namespace quimbrel::bench
