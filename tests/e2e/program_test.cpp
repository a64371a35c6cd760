#include "program_test.h"

#include "keys.h"

namespace quimbrel::e2e {

std::vector<std::pair<std::string, std::string>> otherKeys() {
  return {
      // clang-format off
      {"Enter", std::string(keys::enter)}, {"Esc", std::string(keys::escape)}, {"digit", "7"},
      {"space", " "},                      {"Up", std::string(keys::up)},      {"F1", std::string(keys::f1)},
      {"Ctrl-C", keys::ctrl('c')},         {"Alt-x", keys::alt('x')},
      // clang-format on
      {"a character without a code page 437 glyph (the euro sign)", "\xe2\x82\xac"},
  };
}

std::string reportLine(const std::string& message) {
  return message + " in module QUIMBREL at address [0-9A-F]{4}:[0-9A-F]{4}";
}

int rowMatching(const VirtualScreen& screen, const std::regex& pattern) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (std::regex_search(screen.rowText(row), pattern)) return row;
  }
  return 0;
}

std::string textFrom(const VirtualScreen& screen, int row) {
  std::string text;
  for (; row <= screen.rows(); ++row) text += screen.rowText(row);
  return text;
}

std::string causePattern(const std::string& words) { return "quimbrel: " + words; }

int lowestRowShowingAnything(const VirtualScreen& screen) {
  for (int row = screen.rows(); row >= 1; --row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const ScreenCell cell = screen.cell(row, column);
      const int background = coloursShown(cell).background;
      if (cell.glyph != U' ' || (background != defaultColour && background != 0)) return row;
    }
  }
  return 0;
}

void expectCleanLine(const PtySession& session) {
  const VirtualScreen& screen = session.screen();
  const int lowest = lowestRowShowingAnything(screen);
  EXPECT_EQ(screen.cursorRow(), lowest + 1) << session.describe();
  EXPECT_EQ(screen.cursorColumn(), 1) << session.describe();
}

void expectCauseBelow(const PtySession& session, const std::regex& lowestRowShown, const std::string& cause) {
  const VirtualScreen& screen = session.screen();
  const int lowest = rowMatching(screen, lowestRowShown);
  ASSERT_NE(lowest, 0) << session.describe();
  // Blank rows may come between: a row scrolled in by the last line end
  // shows only its colours.
  const std::string blankRows = "(?: {" + std::to_string(screen.columns()) + "})*";
  EXPECT_TRUE(std::regex_search(textFrom(screen, lowest + 1), std::regex("^" + blankRows + cause + " *$")))
      << "expected " << cause << "\n"
      << session.describe();
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_GT(screen.cursorRow(), lowest + 1);
  EXPECT_EQ(screen.rowText(screen.cursorRow()), std::string(static_cast<std::size_t>(screen.columns()), ' '));
}

bool showsKeyPrompt(const VirtualScreen& screen) { return rowMatching(screen, std::regex(keyPrompt)) != 0; }

bool showsConfirmation(const VirtualScreen& screen) { return screen.text(18, 5, 15) == "OK to Print Y/N"; }

bool showsAnotherEnvelope(const VirtualScreen& screen) { return screen.text(20, 10, 20) == "Another Envelope Y/N"; }

bool awaitsLine(const VirtualScreen& screen, int line) {
  return screen.cursorVisible() && screen.cursorRow() == 11 + line &&
         screen.text(11 + line, 24, 10) == "#" + std::to_string(line) + " -----> ";
}

PtySession& ProgramTest::startProgram() { return startProgram(programOptions()); }

PtySession& ProgramTest::startProgram(const LaunchOptions& options) {
  PtySession& session = launch(options);
  session.waitUntil([&] { return awaitsLine(session.screen(), 1); }, "the form awaiting line 1");
  return session;
}

void ProgramTest::typeAddress(PtySession& session, const Address& address) {
  std::string keys;
  for (const std::string& line : address) keys += line + "\r";
  session.type(keys);
  session.waitUntil([&] { return showsConfirmation(session.screen()); }, "OK to Print Y/N");
}

void ProgramTest::press(PtySession& session, std::string_view key) {
  session.type(key);
  session.waitQuiet();
}

void ProgramTest::waitForAnotherEnvelope(PtySession& session) {
  session.waitUntil([&] { return showsAnotherEnvelope(session.screen()); }, "Another Envelope Y/N");
}

void ProgramTest::expectOtherKeysIgnored(PtySession& session) {
  const ScreenSnapshot before = session.screen().snapshot();
  const std::size_t printedBefore = session.printerBytes().size();
  for (const auto& [name, key] : otherKeys()) {
    press(session, key);
    EXPECT_TRUE(session.screen().snapshot() == before) << "after " << name << ":\n" << session.describe();
    EXPECT_EQ(session.printerBytes().size(), printedBefore) << "after " << name;
    ASSERT_TRUE(session.running()) << "ended by " << name;
  }
}

// Keys typed during the short pause after the prompt are discarded, as a
// key still held down would be; so the key comes as from a user who has
// read the prompt.
void ProgramTest::answerKeyPrompt(PtySession& session) {
  session.waitUntil([&] { return showsKeyPrompt(session.screen()); }, "the key prompt");
  session.waitQuiet(std::chrono::milliseconds(600));
  ASSERT_TRUE(session.running()) << "ended without waiting for the key\n" << session.describe();
  session.type("x");
}

void ProgramTest::expectEndAfterKey(PtySession& session) {
  answerKeyPrompt(session);
  expectTerminalAsFound(session, session.waitForExit());
}

void ProgramTest::expectTerminalAsFound(PtySession& session, const ExitStatus& status) {
  EXPECT_TRUE(status.exited) << "signal " << status.signal;
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(modeDifferences(session.modesAtStart(), session.modesNow()), "");
  EXPECT_TRUE(session.screen().cursorVisible());
  EXPECT_FALSE(session.screen().altScreenEverEntered());
}

void ProgramTest::expectSampleEnvelopeThenEnd(PtySession& session) {
  typeAddress(session, sampleAddress);
  press(session, "y");
  waitForAnotherEnvelope(session);
  session.type("n");
  expectTerminalAsFound(session, session.waitForExit());
  EXPECT_EQ(printable(session.printerBytes()), printable(sampleJob));
}

}  // namespace quimbrel::e2e
