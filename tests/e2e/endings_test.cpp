// The runs that do not end at the form's own N: keys from a file, a
// terminal too narrow for the form, and a missing settings file.

#include <regex>

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

const std::string sampleKeys = "Ada Example\r1 Main Street\rSpringfield\r\rUSA\r";

struct RedirectedCase {
  std::string name;
  std::string keys;
  std::string job;
  friend void PrintTo(const RedirectedCase& c, std::ostream* out) { *out << c.name; }
};

const RedirectedCase redirectedCases[] = {
    {"OneEnvelope", sampleKeys + "YN", sampleJob},
    {"TwoEnvelopes", sampleKeys + "Y" + "Y" + sampleKeys + "YN", sampleJob + sampleJob},
    {"LowerCaseAnswers", sampleKeys + "yn", sampleJob},
    {"OtherKeysBetween",
     sampleKeys + "x\r7Y\x1b"
                  "0N",
     sampleJob},
    // The end of the input at a yes/no prompt is a quiet, normal end.
    {"EndAtOkToPrint", sampleKeys, ""},
    {"EndAtAnotherEnvelope", sampleKeys + "Y", sampleJob},
};

class RedirectedInputTest : public ProgramTest, public ::testing::WithParamInterface<RedirectedCase> {
 protected:
  void SetUp() override {
    writeFile("env.dat", usualSettings);
    writeFile("keys", GetParam().keys);
  }
  LaunchOptions redirected(bool withTerminal) const {
    LaunchOptions options = programOptions();
    options.controllingTerminal = withTerminal;
    options.input = {StreamKind::File, directory() / "keys"};
    if (!withTerminal) options.output = {StreamKind::File, directory() / "out"};
    return options;
  }
};

TEST_P(RedirectedInputTest, WithoutATerminalTheKeysComeFromTheFile) {
  PtySession& s = launch(redirected(false));
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(printable(s.printerBytes()), printable(GetParam().job));
  EXPECT_EQ(readFile("out").find("module QUIMBREL"), std::string::npos) << readFile("out");
}

TEST_P(RedirectedInputTest, OnATerminalTheKeysStillComeFromTheFile) {
  PtySession& s = launch(redirected(true));
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(printable(s.printerBytes()), printable(GetParam().job));
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
  EXPECT_TRUE(s.screen().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, RedirectedInputTest, ::testing::ValuesIn(redirectedCases),
                         [](const auto& info) { return info.param.name; });

class EndingTest : public ProgramTest {};

TEST_F(EndingTest, ATerminalOf79ColumnsEndsWithIllegalFunctionCall) {
  writeFile("env.dat", usualSettings);
  LaunchOptions options = programOptions();
  options.columns = 79;
  PtySession& s = launch(options);
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
  const int report = rowMatching(s.screen(), std::regex(reportLine("Illegal function call")));
  EXPECT_NE(report, 0) << s.describe();
  EXPECT_LT(report, rowMatching(s.screen(), std::regex(keyPrompt)));
  expectEndAfterKey(s);
  EXPECT_EQ(s.printerBytes(), "");
}

// CR LF, the report, CR LF, then CR LF and the key prompt: from the top of
// a fresh terminal that is rows 2 and 4; the key adds a last CR LF.
TEST_F(EndingTest, AMissingSettingsFileIsReportedAndTheFormNeverShown) {
  PtySession& s = launch(programOptions());
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
  EXPECT_TRUE(std::regex_match(s.screen().rowText(2), std::regex(reportLine("File not found") + " *"))) << s.describe();
  EXPECT_EQ(s.screen().text(4, 1, 32), keyPrompt + " ");
  for (const int blankRow : {1, 3}) EXPECT_EQ(s.screen().rowText(blankRow), std::string(80, ' '));
  // The report comes first: no question for the cursor's shape, no
  // hidden cursor before it.
  const std::string& output = s.terminalOutput();
  EXPECT_EQ(output.find_first_not_of("\r\n"), output.find("File not found")) << printable(output);
  EXPECT_EQ(s.terminalOutput().find("Quimbrel"), std::string::npos);
  EXPECT_EQ(s.terminalOutput().find("\xE2\x96\x88"), std::string::npos);  // the envelope's full block
  expectEndAfterKey(s);
  EXPECT_EQ(s.printerBytes(), "");
  expectCauseBelow(
      s, std::regex("^" + keyPrompt),
      causePattern("env.dat not found in " + directory().string() + " \\(the settings file: see quimbrel\\(1\\)\\)"));
}

// A settings file that cannot be read as three fields: the report at the
// top of the screen, the key prompt waiting with the cursor hidden as at
// any other key wait, and, once the terminal is given back, the cause.
struct SettingsCause {
  std::string name;
  std::string settings;
  std::string message;
  std::string cause;  // a pattern
  friend void PrintTo(const SettingsCause& c, std::ostream* out) { *out << c.name; }
};

const SettingsCause settingsCauses[] = {
    {"LinesEndedByLineFeedsAlone", "PROPORTIONAL\n3\n10\n", "Input past end of file",
     "env\\.dat ended after the text \"PROPORTIONAL310\": are its lines ended by LF alone\\? They must end "
     "with CR LF"},
    {"TwoFields", "PROPORTIONAL\r\n3\r\n", "Input past end of file",
     "env\\.dat ended after the text \"3\": it must hold a font mode and two numbers, separated "
     "by commas or CR LF \\(see quimbrel\\(1\\)\\)"},
    {"Empty", "", "Input past end of file",
     "env\\.dat is empty: it must hold a font mode and two numbers \\(see quimbrel\\(1\\)\\)"},
    {"ANumberTooLarge", "PROPORTIONAL,1E39,10", "Overflow", "env\\.dat: the number \"1E39\" is too large"},
};

class SettingsCauseTest : public ProgramTest, public ::testing::WithParamInterface<SettingsCause> {};

TEST_P(SettingsCauseTest, TheReportAndThenItsCause) {
  writeFile("env.dat", GetParam().settings);
  PtySession& s = launch(programOptions());
  s.waitUntil([&] { return showsKeyPrompt(s.screen()); }, "the key prompt");
  EXPECT_TRUE(std::regex_match(s.screen().rowText(2), std::regex(reportLine(GetParam().message) + " *")))
      << s.describe();
  EXPECT_FALSE(s.screen().cursorVisible()) << printable(s.terminalOutput());
  expectEndAfterKey(s);
  expectCauseBelow(s, std::regex("^" + keyPrompt), causePattern(GetParam().cause));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsCauseTest, ::testing::ValuesIn(settingsCauses),
                         [](const auto& info) { return info.param.name; });

// With the report going to a file nobody can answer the key prompt, so
// there is none, and no wait.
TEST_F(EndingTest, AMissingSettingsFileWithOutputRedirectedEndsAtOnce) {
  LaunchOptions options = programOptions();
  options.output = {StreamKind::File, directory() / "out"};
  PtySession& s = launch(options);
  EXPECT_EQ(s.waitForExit().code, 0);
  const std::string out = readFile("out");
  EXPECT_TRUE(std::regex_match(out, std::regex("\r\n" + reportLine("File not found") + "\r\n"))) << printable(out);
  EXPECT_EQ(modeDifferences(s.modesAtStart(), s.modesNow()), "");
}

}  // namespace
}  // namespace quimbrel::e2e
