#include "errors/fatal_error.h"

#include <gtest/gtest.h>

#include <set>

#include "errors/device_fault.h"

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

}  // namespace
}  // namespace quimbrel
