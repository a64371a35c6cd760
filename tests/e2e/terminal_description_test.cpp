// Terminal descriptions as the program finds them: a user's own, which
// anyone can make hostile, one that is no file, and none at all, where the
// built-in description draws. Each run ends with the terminal as found.

#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_test.h"
#include "tests/support/terminal_descriptions.h"

namespace quimbrel::e2e {
namespace {

using testing::compileDescription;
using testing::descriptionPath;

constexpr const char* ownTerminal = "quimbrel-own";

class TerminalDescriptionTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile("env.dat", usualSettings); }

  std::filesystem::path ownDescriptions() const { return directory() / "terminfo"; }
  // TERM names the description in the folder $TERMINFO names.
  LaunchOptions ownTerminalOptions() const {
    LaunchOptions options = programOptions();
    options.environment["TERMINFO"] = ownDescriptions().string();
    options.environment["TERM"] = ownTerminal;
    return options;
  }

  // The whole dialogue of one envelope on the terminal, the form exact.
  static void expectUsualRun(PtySession& s) {
    EXPECT_TRUE(showsScreen(s.screen(), freshForm())) << s.describe();
    expectSampleEnvelopeThenEnd(s);
  }
};

// xterm-256color's description with strings made to exhaust or crash the
// program: the widths beyond any dropped as the terminfo library drops
// them, the arithmetic wrapping, a string parameter refused (the move then
// made another way), so the form comes as on xterm-256color.
struct HostileStringCase {
  std::string name;
  std::vector<std::string> capabilities;
  friend void PrintTo(const HostileStringCase& c, std::ostream* out) { *out << c.name; }
};

const HostileStringCase hostileStringCases[] = {
    {"AWidthBeyondAnyInTheCursorAddress", {"cup=\\E[%i%p1%999999999d;%p2%dH"}},
    {"AStringOfAWidthBeyondAnyInTheColumnAddress", {"hpa=\\E[%i%p1%444444444sG"}},
    {"TheLeastNumberDividedByMinusOne",
     {"setaf=\\E[%?%p1%{8}%<%t3%p1%{2147483647}%~%{0}%{1}%-%/%+%d%e9%p1%{8}%-%d%;m"}},
    {"SumsAndProductsThatOverflow",
     {"cup=\\E[%i%p1%{2147483647}%+%{2147483647}%-%d;%p2%{65536}%{65536}%*%+%dH",
      "setab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%{2147483647}%~%{1}%-%*%{2147483647}%~%{1}%-%*%d%;m"}},
};

class HostileStringTest : public TerminalDescriptionTest, public ::testing::WithParamInterface<HostileStringCase> {};

TEST_P(HostileStringTest, TheFormComesAsOnTheTerminalItCopies) {
  compileDescription(ownDescriptions(), ownTerminal, GetParam().capabilities);
  PtySession& s = startProgram(ownTerminalOptions());
  expectUsualRun(s);
  EXPECT_EQ(textFrom(s.screen(), 1).find("quimbrel:"), std::string::npos) << s.describe();
}

INSTANTIATE_TEST_SUITE_P(Description, HostileStringTest, ::testing::ValuesIn(hostileStringCases),
                         [](const auto& info) { return info.param.name; });

// A cursor address longer than any terminal's string, widened to 15 MB a
// move by its widths: refused, and with it the terminal.
TEST_F(TerminalDescriptionTest, ACursorAddressBeyondAnyTerminalsIsRefused) {
  std::string cup = "cup=";
  for (int i = 0; i < 1500; ++i) cup += "%p1%10000d";
  compileDescription(ownDescriptions(), ownTerminal, {cup});
  PtySession& s = launch(ownTerminalOptions());
  expectTerminalAsFound(s, s.waitForExit());
  EXPECT_NE(rowMatching(s.screen(), std::regex(causePattern("terminal type 'quimbrel-own' cannot place the cursor"))),
            0)
      << s.describe();
}

// The termination the program promises at any moment, also while a hostile
// description's terminal is being set up: sent at the first byte written.
TEST_F(TerminalDescriptionTest, TerminationDuringStartUpEndsQuietly) {
  compileDescription(ownDescriptions(), ownTerminal, {"cup=\\E[%i%p1%999999999d;%p2%dH"});
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    PtySession& s = launch(ownTerminalOptions());
    s.waitFor([&] { return !s.terminalOutput().empty(); }, "the first byte");
    ::kill(s.pid(), signal);
    expectTerminalAsFound(s, s.waitForExit());
    EXPECT_EQ(s.printerBytes(), "");
  }
}

const std::string builtInNotice =
    "quimbrel: no terminfo entry for TERM '{term}': drawn as a common terminal; to install its description, run "
    "`infocmp -x > term.src` where the terminal runs, then `tic -x term.src` here";

std::string noticeFor(const std::string& shownTerm) {
  std::string notice = builtInNotice;
  return notice.replace(notice.find("{term}"), 6, shownTerm);
}

// A description that is a FIFO without a writer would hold the open: it is
// no entry, and the built-in description draws.
TEST_F(TerminalDescriptionTest, ADescriptionThatIsAFifoIsNoEntry) {
  const std::filesystem::path fifo = descriptionPath(ownDescriptions(), ownTerminal);
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  PtySession& s = startProgram(ownTerminalOptions());
  expectUsualRun(s);
  EXPECT_NE(textFrom(s.screen(), 1).find(noticeFor(ownTerminal)), std::string::npos) << s.describe();
}

// A terminal type without an entry, as a remote machine lacks those of
// newer emulators: the built-in description draws the same form, and the
// line after the end says so, TERM shown as every outside text is.
TEST_F(TerminalDescriptionTest, WithoutAnEntryTheBuiltInDescriptionDrawsAndTheEndSaysSo) {
  struct Case {
    std::string term;
    std::string shown;
  };
  for (const Case& c :
       {Case{"xterm-quimbrel-absent", "xterm-quimbrel-absent"}, Case{"x\x1b]0;PWN\ay", "x\\x1B]0;PWN\\x07y"}}) {
    LaunchOptions options = programOptions();
    options.environment["TERM"] = c.term;
    PtySession& s = startProgram(options);
    expectUsualRun(s);
    EXPECT_NE(textFrom(s.screen(), 1).find(noticeFor(c.shown)), std::string::npos) << s.describe();
  }
}

}  // namespace
}  // namespace quimbrel::e2e
