// A terminal too small for the form, at the start or after a resize: the
// failure at the stamp box, with the report and the key prompt in view,
// and afterwards the cause on a line of its own.

#include <regex>

#include <gtest/gtest.h>

#include "program_test.h"

namespace quimbrel::e2e {
namespace {

enum class When { AtStart, AfterAResize };

struct SmallTerminal {
  std::string name;
  int rows;
  int columns;
  When when;
  friend void PrintTo(const SmallTerminal& c, std::ostream* out) { *out << c.name; }
};

const SmallTerminal smallTerminals[] = {
    {"Rows20", 20, 80, When::AtStart},
    {"Rows21", 21, 80, When::AtStart},
    {"Rows22", 22, 80, When::AtStart},
    {"Rows23", 23, 80, When::AtStart},
    {"Columns79", 25, 79, When::AtStart},
    {"Rows20AfterAResize", 20, 80, When::AfterAResize},
    {"Rows21AfterAResize", 21, 80, When::AfterAResize},
    {"Rows22AfterAResize", 22, 80, When::AfterAResize},
    {"Rows23AfterAResize", 23, 80, When::AfterAResize},
    {"Columns79AfterAResize", 25, 79, When::AfterAResize},
};

class SmallTerminalTest : public ProgramTest, public ::testing::WithParamInterface<SmallTerminal> {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  // Up to the key prompt: at the start, or at the form after "Another
  // Envelope Y/N" once the window has shrunk.
  PtySession& failAtTheStampBox() {
    const SmallTerminal& size = GetParam();
    LaunchOptions options = programOptions();
    if (size.when == When::AtStart) {
      options.rows = size.rows;
      options.columns = size.columns;
      return launch(options);
    }
    PtySession& s = startProgram(options);
    typeAddress(s, sampleAddress);
    press(s, "y");
    waitForAnotherEnvelope(s);
    s.resize(size.rows, size.columns);
    s.waitQuiet();
    s.type("y");
    return s;
  }
};

TEST_P(SmallTerminalTest, FailsAtTheStampBoxWithTheReportInView) {
  const SmallTerminal& size = GetParam();
  PtySession& s = failAtTheStampBox();
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt in view");
  const int report = rowMatching(s.screen(), std::regex("^" + reportLine("Illegal function call")));
  EXPECT_NE(report, 0) << s.describe();
  EXPECT_EQ(rowMatching(s.screen(), std::regex("^" + keyPrompt)), report + 2) << s.describe();
  EXPECT_FALSE(s.screen().cursorVisible());
  // The envelope body drawn before the stamp box, and no stamp box.
  std::string bodyRow = "^  ";
  for (int column = 3; column <= 75; ++column) bodyRow += "\u2588";
  EXPECT_NE(rowMatching(s.screen(), std::regex(bodyRow)), 0) << s.describe();
  EXPECT_EQ(rowMatching(s.screen(), std::regex("It WILL")), 0) << s.describe();
  const std::size_t printed = s.printerBytes().size();

  expectEndAfterKey(s);
  const std::string terminalSize = std::to_string(size.columns) + "x" + std::to_string(size.rows);
  expectCauseBelow(
      s, std::regex("^" + keyPrompt),
      causePattern("the terminal is " + terminalSize + ": too small for the form, which needs 80 columns and 24 rows"));
  EXPECT_EQ(s.printerBytes().size(), printed);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminalTest, ::testing::ValuesIn(smallTerminals),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quimbrel::e2e
