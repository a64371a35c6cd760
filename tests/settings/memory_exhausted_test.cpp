// The memory for text running out before a field's bound is reached: the
// allocations of this test program are refused from a given size on, as
// on a machine short of memory, which no file or device can bring about.

#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "settings/field_reader.h"
#include "tests/support/memory_source.h"

namespace {

std::size_t refusedFrom = SIZE_MAX;

}  // namespace

void* operator new(std::size_t size) {
  if (size >= refusedFrom) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace quimbrel {
namespace {

// Allocations of `bytes` or more fail while it lives.
struct ShortOfMemory {
  explicit ShortOfMemory(std::size_t bytes) { refusedFrom = bytes; }
  ~ShortOfMemory() { refusedFrom = SIZE_MAX; }
};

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
