#pragma once
// The figures of the benchmark, each the program's measure beside the one
// it is set against, taken in the same run.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quimbrel::bench {

struct Setup {
  std::filesystem::path program;    // the program as built
  std::filesystem::path floor;      // byte_write_floor
  std::filesystem::path peer;       // the peer program for the start-up time
  std::filesystem::path directory;  // holds env.dat; scratch files go here
  int runs = 31;                    // for each median
};

enum class Aim { AtMost, Below, AtLeast };

struct Figure {
  std::string measure;
  std::string unit;
  double program;
  double reference;
  std::string referenceName;  // what the reference is: "least", "dialog", ...
  Aim aim;
  double aimRatio;
  // For timed figures: the median of the ratios of runs taken back to back,
  // steadier under a changing machine load than the ratio of the medians.
  std::optional<double> pairedRatio{};

  double ratio() const { return pairedRatio ? *pairedRatio : reference != 0 ? program / reference : 0; }
  bool met() const;
};

Figure formDrawingBytes(const Setup& setup);
// Typing at the end of a line, Backspace, a paste of 255 characters, Home
// on that line.
std::vector<Figure> lineEditingBytes(const Setup& setup);
Figure startUpTime(const Setup& setup);
Figure envelopesPerSecond(const Setup& setup);
Figure peakResidentMemory(const Setup& setup);

}  // namespace quimbrel::bench
