#pragma once
// Envelope jobs for the tests, built byte for byte from the job stream
// table, independently of the program that sends them.

#include <array>
#include <initializer_list>
#include <string>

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
inline const std::string marginExponent = bytes({0x20, 0x31, 0x2E, 0x32, 0x33, 0x34, 0x35, 0x36, 0x38, 0x45, 0x2B,
                                                 0x30, 0x37, 0x20});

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

struct EnvelopeJob {
  bool proportional = true;
  int emptyLines = 3;
  std::string marginText = marginTen;
  std::array<std::string, 5> lines{};  // as sent, automatic breaks included
};

inline std::string jobBytes(const EnvelopeJob& job) {
  std::string sent = (job.proportional ? proportionalSpacing : fixedSpacing) + lineEnd;
  sent += (job.proportional ? cgTimesTypeface : courierTypeface) + lineEnd;
  sent += landscape + lineEnd;
  for (int i = 0; i < job.emptyLines; ++i) sent += lineEnd;
  sent += leftMarginStart + job.marginText + leftMarginEnd + lineEnd;
  for (const std::string& line : job.lines) sent += line + lineEnd;
  sent += ejectPage + lineEnd;
  sent += printerReset + lineEnd;
  return sent;
}

inline const std::array<std::string, 5> sampleAddress = {"Ada Example", "1 Main Street", "Springfield", "", ""};

}  // namespace quimbrel::testing
