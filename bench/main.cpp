// The benchmark table: every figure of the program beside the one it is
// aimed against and the peers' figures, measured in this one run.
//   quimbrel_bench PROGRAM INSTALLED FLOOR SHARED-FLOOR RUNS [PEER...]

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "bench/measures.h"
#include "tests/support/files.h"

namespace quimbrel::bench {

// The equality matters at the edge: a ratio of exactly 1.0 against an aim of 1.0 passes AtMost and
// AtLeast but not Below. The return after the switch serves a value outside the three enumerators.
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

// Times in milliseconds with two decimals: the start-up takes fractions
// of one, and a tenth of it is not to be lost to the rounding.
int decimalsOf(const Figure& figure) { return figure.unit == "ms" ? 2 : 1; }

void printRow(const Figure& figure) {
  const int decimals = decimalsOf(figure);
  std::printf("%-44s %-5s %9.*f  %-6s %9.*f %5.2f  %-7s %-6s", figure.measure.c_str(), figure.unit.c_str(), decimals,
              figure.program, figure.aimed.name.c_str(), decimals, figure.aimed.value, figure.ratio(),
              aimText(figure).c_str(), figure.met() ? "met" : "MISSED");
  for (const Comparison& other : figure.others) {
    std::printf("  %s %.*f (%.2f)", other.name.c_str(), decimals, other.value, other.ratio(figure.program));
  }
  std::printf("\n");
  std::fflush(stdout);
}

// BENCH_ONLY (a list of group names, e.g. "start,headless") measures only
// those groups, for the quick turns of work on one figure.
bool wanted(const char* group) {
  const char* only = std::getenv("BENCH_ONLY");
  if (only == nullptr || *only == '\0') return true;
  // Commas around both the list and the name make only whole names match: "start,headless" becomes
  // ",start,headless,", in which ",start," is found but ",head," is not. Spaces are not trimmed.
  // An unset or empty variable selects every group.
  const std::string list = std::string(",") + only + ",";
  return list.find(std::string(",") + group + ",") != std::string::npos;
}

int run(const Setup& setup) {
  std::printf("%-44s %-5s %9s  %-6s %9s %5s  %-7s %-6s  %s\n", "measure", "unit", "quimbrel", "vs", "value", "ratio",
              "aim", "", "peers (ratio)");
  if (wanted("form")) printRow(formDrawingBytes(setup));
  if (wanted("edit"))
    for (const Figure& figure : lineEditingBytes(setup)) printRow(figure);
  if (wanted("start")) printRow(startUpTime(setup));
  if (wanted("headless")) {
    printRow(envelopesPerSecond(setup, PrinterKind::Null));
    printRow(envelopesPerSecond(setup, PrinterKind::PseudoTerminal));
  }
  if (wanted("server")) printRow(envelopeThroughPrintServer(setup));
  if (wanted("raster"))
    for (const Figure& figure : envelopeAsRaster(setup)) printRow(figure);
  if (wanted("memory")) printRow(peakResidentMemory(setup));
  if (wanted("size")) printRow(installedSize(setup));
  if (wanted("addresses"))
    for (const Figure& figure : addressListFigures(setup)) printRow(figure);
  if (wanted("end"))
    for (const Figure& figure : terminationTimes(setup)) printRow(figure);
  return 0;
}

}  // namespace
}  // namespace quimbrel::bench

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: quimbrel_bench PROGRAM INSTALLED FLOOR SHARED-FLOOR RUNS [PEER...]\n");
    return 2;
  }
  quimbrel::bench::Setup setup;
  setup.program = std::filesystem::absolute(argv[1]);
  setup.installed = std::filesystem::absolute(argv[2]);
  setup.floor = std::filesystem::absolute(argv[3]);
  setup.sharedFloor = std::filesystem::absolute(argv[4]);
  setup.runs = std::atoi(argv[5]);
  for (int peer = 6; peer < argc; ++peer) setup.peers.emplace_back(argv[peer]);
  setup.addresses = setup.program.parent_path() / "quimbrel-addresses";
  setup.peakMemory = setup.floor.parent_path() / "peak_memory";
  try {
    const quimbrel::testing::TempDir directory{"quimbrel-bench"};
    setup.directory = directory.path();
    quimbrel::testing::writeFile(setup.directory / "env.dat", "PROPORTIONAL\r\n3\r\n10\r\n");
    return quimbrel::bench::run(setup);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quimbrel_bench: %s\n", error.what());
    return 1;
  }
}
