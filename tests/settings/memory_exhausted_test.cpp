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

// Each field needs its bytes to grow past the refused size.
TEST(FieldReader, MemoryRefusedForAFieldIsOutOfStringSpaceAtItsStep) {
  struct Case {
    std::string file;
    Step step;
  };
  const std::string longField(20000, '1');
  const Case cases[] = {
      {longField + ",1,2", Step::ReadFontMode},
      {"X," + longField + ",2", Step::ReadTopLines},
      {"X,1," + longField, Step::ReadLeftMargin},
  };
  for (const Case& c : cases) {
    MemorySource source(c.file);
    FieldReader reader(source);
    try {
      const ShortOfMemory shortOfMemory(8192);
      readSettingsFields(reader);
      ADD_FAILURE() << "no failure at step " << static_cast<int>(c.step);
    } catch (const FatalError& error) {
      EXPECT_EQ(error.code, code::outOfStringSpace);
      EXPECT_EQ(error.step, c.step);
      ASSERT_TRUE(error.cause.has_value());
      EXPECT_EQ(error.cause->failure, Failure::SettingsNoMemory);
    }
  }
}

}  // namespace
}  // namespace quimbrel
