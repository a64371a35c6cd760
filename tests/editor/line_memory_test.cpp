// The memory for the typed line running out, as on a machine short of
// memory: the line entry's failure, not an abort.

#include <gtest/gtest.h>

#include "tests/editor/line_editor_fixture.h"
#include "tests/support/short_of_memory.h"

namespace quimbrel::testing {
namespace {

TEST(LineEditor, MemoryRefusedForTheLineIsOutOfStringSpaceAtItsStep) {
  TextConsole console;
  GroupedKeyboard keyboard(console, Script{}.paste(letters(100)).press(enterKey).groups);
  keyboard.waits.reserve(1000);  // the script's own records need no memory meanwhile
  std::string text;
  try {
    const ShortOfMemory shortOfMemory(1);
    readLine(console, keyboard, "#3 -----> ", Step::EnterLine3, text);
    ADD_FAILURE() << "the line was entered";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, code::outOfStringSpace);
    EXPECT_EQ(error.step, Step::EnterLine3);
    ASSERT_TRUE(error.cause.has_value());
    EXPECT_EQ(error.cause->failure, Failure::LineNoMemory);
  }
}

}  // namespace
}  // namespace quimbrel::testing
