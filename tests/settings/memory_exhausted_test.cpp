// The memory for text running out before a field's bound is reached, as on
// a machine short of memory.

#include <string>

#include <gtest/gtest.h>

#include "settings/field_reader.h"
#include "tests/support/memory_source.h"
#include "tests/support/short_of_memory.h"

namespace quimbrel {
namespace {

using testing::ShortOfMemory;

// The text needs its bytes to grow past the refused size; a number of any
// length needs no more memory than a short one.
TEST(FieldReader, MemoryRefusedForTheTextIsOutOfStringSpaceAndNumbersNeedNone) {
  struct Case {
    std::string file;
    bool fails;  // at the text's step
  };
  const std::string longText(20000, 'x');
  const std::string longNumber = std::string(20000, '0') + "1";
  const Case cases[] = {
      {longText + ",1,2", true},
      {"X," + longNumber + "," + longNumber, false},
  };
  for (const Case& c : cases) {
    MemorySource source(c.file);
    FieldReader reader(source);
    try {
      const ShortOfMemory shortOfMemory(8192);
      const Settings settings = readSettingsFields(reader);
      EXPECT_FALSE(c.fails) << "no failure";
      EXPECT_EQ(settings.topLines, 1);
      EXPECT_EQ(settings.leftMargin, 1);
    } catch (const FatalError& error) {
      EXPECT_TRUE(c.fails);
      EXPECT_EQ(error.code, code::outOfStringSpace);
      EXPECT_EQ(error.step, Step::ReadFontMode);
      ASSERT_TRUE(error.cause.has_value());
      EXPECT_EQ(error.cause->failure, Failure::SettingsNoMemory);
    }
  }
}

}  // namespace
}  // namespace quimbrel
