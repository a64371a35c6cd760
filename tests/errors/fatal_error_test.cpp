#include "errors/fatal_error.h"

#include <gtest/gtest.h>

#include <set>

#include "errors/device_fault.h"
#include "errors/report.h"

namespace quimbrel {
namespace {

TEST(ErrorMessages, KnownCodesHaveTheirTextAndOthersAreUnprintable) {
  EXPECT_EQ(errorMessage(53), "File not found");
  EXPECT_EQ(errorMessage(75), "Path/File access error");
  EXPECT_EQ(errorMessage(72), "Disk-media error");
  EXPECT_EQ(errorMessage(0), "Unprintable error");
  EXPECT_EQ(errorMessage(99), "Unprintable error");
  EXPECT_EQ(errorMessage(255), "Unprintable error");
}

TEST(ErrorAddresses, OneSegmentAndADistinctOffsetPerStep) {
  std::set<std::uint16_t> offsets;
  const std::uint16_t segment = addressOf(Step::OpenSettings).segment;
  for (int i = 0; i < stepCount; ++i) {
    const ErrorAddress address = addressOf(static_cast<Step>(i));
    EXPECT_EQ(address.segment, segment);
    offsets.insert(address.offset);
  }
  EXPECT_EQ(offsets.size(), static_cast<std::size_t>(stepCount));
}

TEST(DeviceFaults, MapToTheirCodes) {
  EXPECT_EQ(errorCodeFor(DeviceFault::Unavailable), 68);
  EXPECT_EQ(errorCodeFor(DeviceFault::NotReady), 24);
  EXPECT_EQ(errorCodeFor(DeviceFault::WriteFault), 25);
  EXPECT_EQ(errorCodeFor(DeviceFault::OutOfPaper), 27);
  EXPECT_EQ(errorCodeFor(DeviceFault::Denied), 70);
  EXPECT_EQ(errorCodeFor(DeviceFault::IoError), 57);
}

TEST(Report, IsOneLineBetweenLineEndsWithTheAddressInUpperCaseHex) {
  const ErrorAddress address = addressOf(Step::OpenSettings);
  char expected[128];
  std::snprintf(expected, sizeof expected, "\r\nFile not found in module QUIMBREL at address %04X:%04X\r\n",
                address.segment, address.offset);
  EXPECT_EQ(reportText(FatalError(53, Step::OpenSettings)), expected);
  EXPECT_EQ(reportText(FatalError(200, Step::SendResetE)).substr(0, 23), "\r\nUnprintable error in ");
  const std::string report = reportText(FatalError(5, Step::PlaceStampBoxCursor));
  const std::string digits = report.substr(report.size() - 11, 9);
  EXPECT_EQ(digits[4], ':');
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF:"), std::string::npos) << digits;
}

}  // namespace
}  // namespace quimbrel
