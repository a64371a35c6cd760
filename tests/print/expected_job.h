#pragma once
// The bytes one envelope job must send, each with the step it fails at,
// written out from the job's table of rows rather than from the code.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "errors/fatal_error.h"

namespace quimbrel::fixtures {

struct ExpectedJob {
  bool proportional = true;
  int emptyLines = 0;
  std::string marginText = " 30 ";
  // Each address line as it reaches the printer, automatic breaks and its
  // own line end included.
  std::array<std::string, 5> printedLines = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n"};
};

struct Segment {
  std::string bytes;
  Step step;
};

inline std::vector<Segment> segmentsOf(const ExpectedJob& job) {
  std::vector<Segment> rows = {
      {job.proportional ? "\x1B(s1P\r\n" : "\x1B(s0P\r\n", Step::SendSpacing},
      {job.proportional ? "\x1B(s4101T\r\n" : "\x1B(s3T\r\n", Step::SendTypeface},
      {"\x1B", Step::SendLandscapeEsc},
      {"&", Step::SendLandscapeAmpersand},
      {"l", Step::SendLandscapeL},
      {"1", Step::SendLandscape1},
      {"O\r\n", Step::SendLandscapeO},
  };
  std::string emptyLines;
  for (int i = 0; i < job.emptyLines; ++i) emptyLines += "\r\n";
  rows.push_back({emptyLines, Step::SendEmptyLines});
  rows.push_back({"\x1B", Step::SendMarginEsc});
  rows.push_back({"&", Step::SendMarginAmpersand});
  rows.push_back({"a", Step::SendMarginA});
  rows.push_back({job.marginText, Step::SendMarginNumber});
  rows.push_back({"L\r\n", Step::SendMarginL});
  const std::array<Step, 5> addressSteps = {Step::SendAddress1, Step::SendAddress2, Step::SendAddress3,
                                            Step::SendAddress4, Step::SendAddress5};
  for (std::size_t k = 0; k < 5; ++k) rows.push_back({job.printedLines[k], addressSteps[k]});
  for (const Segment& tail : std::vector<Segment>{{"\x1B", Step::SendEjectEsc},
                                                  {"&", Step::SendEjectAmpersand},
                                                  {"l", Step::SendEjectL},
                                                  {"0", Step::SendEject0},
                                                  {"H\r\n", Step::SendEjectH},
                                                  {"\x1B", Step::SendResetEsc},
                                                  {"E\r\n", Step::SendResetE}}) {
    rows.push_back(tail);
  }
  return rows;
}

inline std::string bytesOf(const std::vector<Segment>& segments) {
  std::string bytes;
  for (const Segment& s : segments) bytes += s.bytes;
  return bytes;
}

// The step of every byte, in sending order.
inline std::vector<Step> stepsOf(const std::vector<Segment>& segments) {
  std::vector<Step> steps;
  for (const Segment& s : segments) steps.insert(steps.end(), s.bytes.size(), s.step);
  return steps;
}

}  // namespace quimbrel::fixtures
