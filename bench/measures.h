#pragma once
// The figures of the benchmark, each the program's measure beside the one
// it is set against, taken in the same run.

#include <filesystem>
#include <string>
#include <vector>

namespace quimbrel::bench {

struct Setup {
  std::filesystem::path program;    // the program as built
  std::filesystem::path floor;      // byte_write_floor
  std::filesystem::path peer;       // the peer program for the start-up time
  std::filesystem::path directory;  // holds env.dat; scratch files go here
  int runs = 15;                    // for each median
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

  double ratio() const { return reference != 0 ? program / reference : 0; }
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
