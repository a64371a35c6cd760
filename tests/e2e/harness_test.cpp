// The harness itself, proved on small shell programs whose output is known:
// if these fail, the program's end-to-end results mean nothing.

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "keys.h"
#include "session_test.h"

namespace quimbrel::e2e {
namespace {

class HarnessTest : public SessionTest {
 protected:
  PtySession& shell(const std::string& script) { return launch(commandOptions({"/bin/sh", "-c", script})); }
};

constexpr ColourPair greyOnBlack{7, 0};
constexpr ColourPair blackOnGrey{0, 7};

TEST_F(HarnessTest, ReadsGlyphsColoursAndCursorStateOfEveryCell) {
  PtySession& s =
      shell("printf '\\033[37;40mA\\033[30;47mB\\033[7mC\\033[0m\\007\\007\\033[?25l\\033[4 q\\033[3;5HZ'; read x");
  s.waitUntil([&] { return s.screen().cell(3, 5).glyph == U'Z'; }, "the Z at row 3");

  const VirtualScreen& screen = s.screen();
  EXPECT_EQ(screen.cell(1, 1).glyph, U'A');
  EXPECT_EQ(coloursShown(screen.cell(1, 1)), greyOnBlack);
  EXPECT_EQ(coloursShown(screen.cell(1, 2)), blackOnGrey);
  EXPECT_FALSE(screen.cell(1, 2).reverse);
  EXPECT_TRUE(screen.cell(1, 3).reverse);
  EXPECT_EQ(coloursShown(screen.cell(1, 3)), greyOnBlack);  // black on grey, reversed
  EXPECT_EQ(screen.cell(3, 5).foreground, defaultColour);
  EXPECT_EQ(screen.text(3, 1, 6), "    Z ");
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 6);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorShape(), ShownCursor::Underline);
  EXPECT_EQ(screen.bells(), 2);
  EXPECT_FALSE(screen.altScreenEverEntered());

  s.type(keys::enter);
  const ExitStatus status = s.waitForExit();
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
}

TEST_F(HarnessTest, DecodesUtf8GlyphsAndNoticesTheAlternateScreen) {
  PtySession& s = shell("printf '\\342\\226\\210\\342\\226\\221\\033[?1049h\\033[?1049l'");
  s.waitForExit();
  EXPECT_EQ(s.screen().cell(1, 1).glyph, unicodeOf(219));
  EXPECT_EQ(s.screen().cell(1, 2).glyph, unicodeOf(176));
  EXPECT_TRUE(s.screen().altScreenEverEntered());
}

// A repeat after a block is dropped, after a letter kept, however the
// bytes are cut: the emulator that repeats only ASCII can tell the two.
TEST_F(HarnessTest, AnEmulatorOfOnlyAsciiRepeatsIgnoresTheRestAsTmuxDoes) {
  const std::string bytes = "\xE2\x96\x88\x1b[3bx\x1b[2b\x1b(0\x1b[1b\x1b(B";
  for (const auto& [repeats, shown] : {std::pair{Repeats::AnyCharacter, "\u2588\u2588\u2588\u2588xxxx"},
                                       std::pair{Repeats::OnlyAscii, "\u2588xxx    "}}) {
    for (const std::size_t cut : {bytes.size(), std::size_t{1}, std::size_t{5}}) {
      VirtualScreen screen(1, 8, {.repeats = repeats});
      for (std::size_t at = 0; at < bytes.size(); at += cut) screen.feed(std::string_view(bytes).substr(at, cut));
      EXPECT_EQ(screen.rowText(1), shown) << "fed " << cut << " bytes at a time";
    }
  }
}

TEST_F(HarnessTest, GivesTheExitCodeOrTheSignal) {
  EXPECT_EQ(shell("exit 3").waitForExit().code, 3);
  const ExitStatus killed = shell("kill -TERM $$").waitForExit();
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGTERM);
}

TEST_F(HarnessTest, TypedKeysArriveUnchanged) {
  PtySession& s = shell("stty raw -echo; echo ready; dd bs=1 count=11 2>/dev/null | od -An -tx1");
  // Raw mode must be in force before the keys are typed.
  s.waitUntil([&] { return s.terminalOutput().find("ready") != std::string::npos; }, "raw mode");
  s.type(std::string(keys::up) + std::string(keys::f5) + keys::alt('x') + keys::ctrl('c'));
  s.waitForExit();
  EXPECT_NE(s.terminalOutput().find("1b 5b 41 1b 5b 31 35 7e 1b 78 03"), std::string::npos)
      << printable(s.terminalOutput());
}

TEST_F(HarnessTest, ReadsTheTerminalModesBackAfterTheEnd) {
  PtySession& untouched = shell("true");
  untouched.waitForExit();
  EXPECT_TRUE(sameModes(untouched.modesAtStart(), untouched.modesNow()));

  PtySession& changed = shell("stty -echo -icanon");
  changed.waitForExit();
  EXPECT_FALSE(sameModes(changed.modesAtStart(), changed.modesNow()));
  EXPECT_NE(modeDifferences(changed.modesAtStart(), changed.modesNow()).find("c_lflag"), std::string::npos);
}

TEST_F(HarnessTest, RunsInItsDirectoryWithTheChosenEnvironment) {
  writeFile("env.dat", "settings");
  const std::string script =
      "cat env.dat; printf '|%s|%s|%s|%s|%s|' \"$TERM\" \"${LANG-unset}\" \"$LC_ALL\" \"${NO_COLOR-unset}\" "
      "\"$(pwd)\"";
  // Nothing of the test runner's own environment gets through.
  setenv("NO_COLOR", "1", 1);
  PtySession& plain = shell(script);
  plain.waitForExit();
  unsetenv("NO_COLOR");
  const std::string directory = std::filesystem::canonical(this->directory()).string();
  EXPECT_NE(plain.terminalOutput().find("settings|xterm-256color|C.UTF-8|C.UTF-8|unset|" + directory + "|"),
            std::string::npos)
      << plain.terminalOutput();

  LaunchOptions options = commandOptions({"/bin/sh", "-c", script});
  options.environment = {{"TERM", "vt100"}, {"NO_COLOR", "1"}, {"LANG", std::nullopt}};
  PtySession& changed = launch(options);
  changed.waitForExit();
  EXPECT_NE(changed.terminalOutput().find("settings|vt100|unset|C.UTF-8|1|"), std::string::npos)
      << changed.terminalOutput();
}

TEST_F(HarnessTest, CollectsPrinterBytesUnchanged) {
  PtySession& s = shell("printf '\\033E\\r\\n\\n\\377\\000' > \"$LPT1\"");
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(s.printerBytes(), std::string("\x1b"
                                          "E\r\n\n\xff",
                                          6) +
                                  '\0');
}

bool printed(const PtySession& s, const std::string& text) {
  return s.terminalOutput().find(text) != std::string::npos;
}

TEST_F(HarnessTest, AHeldPrinterTakesNothingUntilReleased) {
  PtySession& s = shell("read x; printf ab > \"$LPT1\"; echo sent");
  s.holdPrinter();
  s.type(keys::enter);
  s.waitQuiet(std::chrono::milliseconds(300));
  EXPECT_EQ(s.printerBytes(), "");
  EXPECT_FALSE(printed(s, "sent"));
  s.releasePrinter();
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(s.printerBytes(), "ab");
  EXPECT_TRUE(printed(s, "sent"));
}

TEST_F(HarnessTest, AHungUpPrinterFailsTheWriteOfTheChosenByte) {
  PtySession& s =
      shell("read x; exec 3>\"$LPT1\"; for c in a b c d; do printf $c >&3 || echo \"failed at $c\"; done 2>/dev/null");
  s.hangUpPrinterAfter(2, keys::enter);
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(s.printerBytes(), "ab");
  EXPECT_TRUE(printed(s, "failed at c")) << s.describe();
  EXPECT_FALSE(printed(s, "failed at b"));
}

TEST_F(HarnessTest, ResizesTheTerminalAndTheEmulator) {
  PtySession& s = shell("read x; stty size");
  s.resize(30, 100);
  s.type(keys::enter);
  s.waitForExit();
  EXPECT_TRUE(printed(s, "30 100")) << s.describe();
  EXPECT_EQ(s.screen().rows(), 30);
  EXPECT_EQ(s.screen().columns(), 100);
}

TEST_F(HarnessTest, TellsWhenTheProgramIsStopped) {
  PtySession& s = shell("kill -STOP $$; echo continued; read x");
  s.waitFor([&] { return s.stopped(); }, "the stop");
  EXPECT_FALSE(printed(s, "continued"));
  kill(s.pid(), SIGCONT);
  s.waitUntil([&] { return printed(s, "continued"); }, "the shell going on");
  EXPECT_FALSE(s.stopped());
}

TEST_F(HarnessTest, DrawsOverTheScreenWithoutTheProgram) {
  PtySession& s = shell("printf abc; read x");
  s.waitUntil([&] { return s.screen().text(1, 1, 3) == "abc"; }, "abc");
  s.drawOverScreen("\x1b[H\x1b[2Jxyz");
  EXPECT_EQ(s.screen().text(1, 1, 4), "xyz ");
  EXPECT_EQ(s.terminalOutput(), "abc");
}

TEST_F(HarnessTest, RedirectsStreamsToFilesWhileTheTerminalStays) {
  writeFile("keys", "abc");
  LaunchOptions options =
      commandOptions({"/bin/sh", "-c",
                      "cat; [ -t 0 ] && echo in-tty || echo in-file; [ -t 1 ] && echo out-tty || echo out-file; "
                      "echo on-tty > /dev/tty"});
  options.input = {StreamKind::File, directory() / "keys"};
  options.output = {StreamKind::File, directory() / "out"};
  PtySession& s = launch(options);
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(readFile("out"), "abcin-file\nout-file\n");
  EXPECT_NE(s.terminalOutput().find("on-tty"), std::string::npos);
}

TEST_F(HarnessTest, RedirectsStreamsToPipes) {
  LaunchOptions options = commandOptions({"/bin/cat"});
  options.input = {StreamKind::Pipe, {}};
  options.output = {StreamKind::Pipe, {}};
  PtySession& s = launch(options);
  s.type("through the pipe");
  s.closeInputPipe();
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_EQ(s.outputPipeBytes(), "through the pipe");
}

TEST_F(HarnessTest, RunsWithoutAnyControllingTerminal) {
  writeFile("keys", "abc");
  LaunchOptions options = commandOptions(
      {"/bin/sh", "-c", "if (exec 3</dev/tty) 2>/dev/null; then echo has-tty; else echo no-tty; fi; cat"});
  options.controllingTerminal = false;
  options.input = {StreamKind::File, directory() / "keys"};
  options.output = {StreamKind::File, directory() / "out"};
  PtySession& s = launch(options);
  EXPECT_EQ(s.waitForExit().code, 0);
  EXPECT_FALSE(s.hasTerminal());
  EXPECT_EQ(readFile("out"), "no-tty\nabc");
}

TEST_F(HarnessTest, QuietMeansNoByteForTheWholeQuietTime) {
  PtySession& s = shell("printf a; sleep 0.05; printf b; sleep 0.05; printf c; sleep 5");
  s.waitUntil([&] { return s.screen().cell(1, 1).glyph == U'a'; }, "the first letter");
  EXPECT_EQ(s.screen().text(1, 1, 4), "abc ");
}

TEST_F(HarnessTest, TimeOutsFailInsteadOfHanging) {
  EXPECT_THROW(shell("sleep 30").waitForExit(std::chrono::milliseconds(200)), HarnessTimeout);
  EXPECT_THROW(shell("yes").waitQuiet(std::chrono::milliseconds(150), std::chrono::milliseconds(300)), HarnessTimeout);
  PtySession& silent = shell("sleep 30");
  EXPECT_THROW(silent.waitUntil([] { return false; }, "nothing", std::chrono::milliseconds(200)), HarnessTimeout);
}

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Gone, or a zombie waiting for a parent that is not ours to reap it.
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && line.size() > nameEnd + 2 && line[nameEnd + 2] == 'Z';
}

bool endsSoon(pid_t pid) {
  for (int attempt = 0; attempt < 100 && !ended(pid); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ended(pid);
}

TEST_F(HarnessTest, LeavesNoProcessAndNoDescriptorBehind) {
  const std::size_t descriptorsBefore = openDescriptors();
  pid_t program = 0;
  pid_t grandchild = 0;
  {
    PtySession s(commandOptions({"/bin/sh", "-c", "sleep 30 & echo \"<$!>\"; wait"}));
    program = s.pid();
    s.waitUntil([&] { return s.terminalOutput().find('>') != std::string::npos; }, "the background pid");
    const std::string& output = s.terminalOutput();
    grandchild = std::stoi(output.substr(output.find('<') + 1));
  }
  EXPECT_TRUE(endsSoon(program));
  EXPECT_TRUE(endsSoon(grandchild));
  EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

}  // namespace
}  // namespace quimbrel::e2e
