// The landscape page of each envelope medium: where text may stand on it.

#include <gtest/gtest.h>

#include "pcl/media.h"

namespace quimbrel::testing {
namespace {

TEST(Media, EachEnvelopeHasTheLandscapePageOfItsOwnSizeAndOffset) {
  struct PageCase {
    const char* name;
    double width, height, logicalLeft, printableRight;
    int textLines;
    double lastBaseline;
  };
  const PageCase cases[] = {
      {"com10", 684, 297, 14.4, 669.6, 18, 249},      {"monarch", 540, 279, 14.4, 525.6, 17, 237},
      {"dl", 623.62, 311.81, 14.16, 609.36, 19, 261}, {"c5", 649.13, 459.21, 14.16, 634.8, 32, 417},
      {"b5", 708.66, 498.9, 14.16, 694.32, 35, 453},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pcl::Medium* medium = pcl::mediumNamed(c.name);
    ASSERT_NE(medium, nullptr);
    const pcl::LandscapePage page = pcl::landscapePage(*medium);
    EXPECT_NEAR(page.width, c.width, 0.01);
    EXPECT_NEAR(page.height, c.height, 0.01);
    EXPECT_NEAR(page.logicalLeft, c.logicalLeft, 1e-9);
    EXPECT_NEAR(page.printableRight, c.printableRight, 1e-9);
    EXPECT_EQ(page.textLines, c.textLines);
    EXPECT_EQ(page.firstBaseline, 45);
    EXPECT_NEAR(page.lastBaseline, c.lastBaseline, 1e-9);
  }
  EXPECT_EQ(pcl::mediumNamed("letter"), nullptr);
  EXPECT_EQ(pcl::mediumNamed("COM10"), nullptr);
  EXPECT_EQ(pcl::mediumNames(), "com10|monarch|dl|c5|b5");
}

}  // namespace
}  // namespace quimbrel::testing
