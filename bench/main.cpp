// The benchmark table: every figure of the program beside the one it is
// set against, measured in this one run.
//   quimbrel_bench PROGRAM FLOOR PEER [RUNS]

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "bench/measures.h"

namespace quimbrel::bench {

bool Figure::met() const {
  switch (aim) {
    case Aim::AtMost: return ratio() <= aimRatio;
    case Aim::Below: return ratio() < aimRatio;
    case Aim::AtLeast: return ratio() >= aimRatio;
  }
  return false;
}

namespace {

std::string aimText(const Figure& figure) {
  const char* relation = figure.aim == Aim::AtMost ? "<=" : figure.aim == Aim::Below ? "<" : ">=";
  char text[32];
  std::snprintf(text, sizeof text, "%s %.2f", relation, figure.aimRatio);
  return text;
}

void printRow(const Figure& figure) {
  std::printf("%-46s %10.1f %10.1f %-7s %-5s %6.2f  %-7s %s\n", figure.measure.c_str(), figure.program,
              figure.reference, figure.referenceName.c_str(), figure.unit.c_str(), figure.ratio(),
              aimText(figure).c_str(), figure.met() ? "met" : "MISSED");
}

int run(const Setup& setup) {
  std::printf("%-46s %10s %10s %-7s %-5s %6s  %-7s %s\n", "measure", "quimbrel", "reference", "is", "unit", "ratio",
              "aim", "");
  printRow(formDrawingBytes(setup));
  for (const Figure& figure : lineEditingBytes(setup)) printRow(figure);
  printRow(startUpTime(setup));
  printRow(envelopesPerSecond(setup));
  printRow(peakResidentMemory(setup));
  return 0;
}

}  // namespace
}  // namespace quimbrel::bench

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: quimbrel_bench PROGRAM FLOOR PEER [RUNS]\n");
    return 2;
  }
  quimbrel::bench::Setup setup;
  setup.program = std::filesystem::absolute(argv[1]);
  setup.floor = std::filesystem::absolute(argv[2]);
  setup.peer = argv[3];
  if (argc > 4) setup.runs = std::atoi(argv[4]);
  std::string directory = (std::filesystem::temp_directory_path() / "quimbrel-bench-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr) return 1;
  setup.directory = directory;
  std::ofstream(setup.directory / "env.dat", std::ios::binary) << "PROPORTIONAL\r\n3\r\n10\r\n";
  int status = 1;
  try {
    status = quimbrel::bench::run(setup);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quimbrel_bench: %s\n", error.what());
  }
  std::filesystem::remove_all(setup.directory);
  return status;
}
