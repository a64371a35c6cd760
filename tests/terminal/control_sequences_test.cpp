// ECMA-48 strings in their shorter equivalents: SGRs in a row joined, a
// count of 1 left to its default, anything else left as it is.

#include "terminal/control_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace quimbrel {
namespace {

TEST(ControlSequences, SgrsInARowAreJoinedAndNothingElseChanges) {
  struct Case {
    std::string bytes;
    std::string joined;
  };
  const Case cases[] = {
      {"\x1b[30m\x1b[47m", "\x1b[30;47m"},
      {"\x1b(B\x1b[m\x1b[37m\x1b[40m", "\x1b(B\x1b[0;37;40m"},
      {"\x1b[m", "\x1b[m"},
      {"\x1b[m\x1b[m", "\x1b[0;0m"},
      {"\x1b[38;5;100m\x1b[48;5;20mx", "\x1b[38;5;100;48;5;20mx"},
      {"\x1b[1m\x0f\x1b[7m", "\x1b[1m\x0f\x1b[7m"},          // not next to each other
      {"\x1b[38:5:100m\x1b[40m", "\x1b[38:5:100m\x1b[40m"},  // sub-parameters: left alone
      {"\x1b[30m\x1b[2J", "\x1b[30m\x1b[2J"},
      {"\x1b[30", "\x1b[30"},
      {"a\x1b[", "a\x1b["},
  };
  for (const Case& c : cases) EXPECT_EQ(joinedSgrs(c.bytes), c.joined) << c.bytes.substr(1);
}

TEST(ControlSequences, ACountOf1IsLeftToItsDefaultOnlyWhereItIsOne) {
  struct Case {
    std::string bytes;
    std::string shortest;
  };
  const Case cases[] = {
      // clang-format off
      {"\x1b[1@", "\x1b[@"}, {"\x1b[1P", "\x1b[P"}, {"\x1b[1X", "\x1b[X"}, {"\x1b[1C", "\x1b[C"},
      {"\x1b[1A", "\x1b[A"}, {"\x1b[2@", "\x1b[2@"}, {"\x1b[11@", "\x1b[11@"}, {"\x1b[1G", "\x1b[1G"},
      {"\x1b[1;1H", "\x1b[1;1H"}, {"\x9b" "1@", "\x9b" "1@"}, {"", ""},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(withDefaultCount(c.bytes), c.shortest) << c.bytes.substr(1);
}

}  // namespace
}  // namespace quimbrel
