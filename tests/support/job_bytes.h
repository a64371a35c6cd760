#pragma once
// Envelope jobs for the tests, built byte for byte from the job stream
// table, independently of the program that sends them: each piece with the
// step a printer failing at one of its bytes fails at.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "errors/fatal_error.h"

namespace quimbrel::testing {

inline std::string bytes(std::initializer_list<unsigned char> codes) { return std::string(codes.begin(), codes.end()); }

inline const std::string lineEnd = bytes({0x0D, 0x0A});
inline const std::string proportionalSpacing = bytes({0x1B, 0x28, 0x73, 0x31, 0x50});
inline const std::string fixedSpacing = bytes({0x1B, 0x28, 0x73, 0x30, 0x50});
inline const std::string cgTimesTypeface = bytes({0x1B, 0x28, 0x73, 0x34, 0x31, 0x30, 0x31, 0x54});
inline const std::string courierTypeface = bytes({0x1B, 0x28, 0x73, 0x33, 0x54});
inline const std::string landscape = bytes({0x1B, 0x26, 0x6C, 0x31, 0x4F});
inline const std::string leftMarginStart = bytes({0x1B, 0x26, 0x61});
inline const std::string leftMarginEnd = bytes({0x4C});
inline const std::string ejectPage = bytes({0x1B, 0x26, 0x6C, 0x30, 0x48});
inline const std::string printerReset = bytes({0x1B, 0x45});

// Number texts of the left margin, as sent.
inline const std::string marginTen = bytes({0x20, 0x31, 0x30, 0x20});
inline const std::string marginMinusFour = bytes({0x2D, 0x34, 0x20});
inline const std::string marginZero = bytes({0x20, 0x30, 0x20});
inline const std::string marginMinusQuarter = bytes({0x2D, 0x2E, 0x32, 0x35, 0x20});
inline const std::string marginExponent =
    bytes({0x20, 0x31, 0x2E, 0x32, 0x33, 0x34, 0x35, 0x36, 0x38, 0x45, 0x2B, 0x30, 0x37, 0x20});

// An address line of printable bytes as the channel sends it: a CR LF
// after every 80th byte.
inline std::string brokenAtColumn80(const std::string& text) {
  std::string sent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    sent += text[i];
    if ((i + 1) % 80 == 0) sent += lineEnd;
  }
  return sent;
}

inline std::array<std::string, 5> brokenAtColumn80(const std::array<std::string, 5>& lines) {
  std::array<std::string, 5> sent;
  for (std::size_t k = 0; k < lines.size(); ++k) sent[k] = brokenAtColumn80(lines[k]);
  return sent;
}

// The job of the usual settings (PROPORTIONAL, 3, 10) unless told otherwise.
struct EnvelopeJob {
  bool proportional = true;
  int emptyLines = 3;
  std::string marginText = marginTen;
  // Each line as sent, automatic breaks and control bytes included; the
  // line end that follows it is the job's.
  std::array<std::string, 5> lines{};
};

struct JobSegment {
  std::string bytes;
  Step step;
};

namespace job_detail {

// A command whose every byte fails at a step of its own, the line end
// after it with its last byte.
inline void addByteByByte(std::vector<JobSegment>& segments, const std::string& command,
                          std::initializer_list<Step> steps, const std::string& after = "") {
  std::size_t at = 0;
  for (const Step step : steps) segments.push_back({command.substr(at++, 1), step});
  segments.back().bytes += after;
}

}  // namespace job_detail

// The job in sending order.
inline std::vector<JobSegment> jobSegments(const EnvelopeJob& job) {
  using job_detail::addByteByByte;
  std::vector<JobSegment> segments = {
      {(job.proportional ? proportionalSpacing : fixedSpacing) + lineEnd, Step::SendSpacing},
      {(job.proportional ? cgTimesTypeface : courierTypeface) + lineEnd, Step::SendTypeface},
  };
  addByteByByte(segments, landscape,
                {Step::SendLandscapeEsc, Step::SendLandscapeAmpersand, Step::SendLandscapeL, Step::SendLandscape1,
                 Step::SendLandscapeO},
                lineEnd);
  std::string emptyLines;
  for (int i = 0; i < job.emptyLines; ++i) emptyLines += lineEnd;
  segments.push_back({emptyLines, Step::SendEmptyLines});
  addByteByByte(segments, leftMarginStart, {Step::SendMarginEsc, Step::SendMarginAmpersand, Step::SendMarginA});
  segments.push_back({job.marginText, Step::SendMarginNumber});
  segments.push_back({leftMarginEnd + lineEnd, Step::SendMarginL});
  const std::array<Step, 5> addressSteps = {Step::SendAddress1, Step::SendAddress2, Step::SendAddress3,
                                            Step::SendAddress4, Step::SendAddress5};
  for (std::size_t k = 0; k < job.lines.size(); ++k) segments.push_back({job.lines[k] + lineEnd, addressSteps[k]});
  addByteByByte(segments, ejectPage,
                {Step::SendEjectEsc, Step::SendEjectAmpersand, Step::SendEjectL, Step::SendEject0, Step::SendEjectH},
                lineEnd);
  addByteByByte(segments, printerReset, {Step::SendResetEsc, Step::SendResetE}, lineEnd);
  return segments;
}

inline std::string bytesOf(const std::vector<JobSegment>& segments) {
  std::string sent;
  for (const JobSegment& segment : segments) sent += segment.bytes;
  return sent;
}

// The step of every byte, in sending order.
inline std::vector<Step> stepsOf(const std::vector<JobSegment>& segments) {
  std::vector<Step> steps;
  for (const JobSegment& segment : segments) steps.insert(steps.end(), segment.bytes.size(), segment.step);
  return steps;
}

inline std::string jobBytes(const EnvelopeJob& job) { return bytesOf(jobSegments(job)); }

inline const std::array<std::string, 5> sampleAddress = {"Ada Example", "1 Main Street", "Springfield", "", ""};

}  // namespace quimbrel::testing
