#include "program_test.h"

#include "keys.h"

namespace quimbrel::e2e {

std::vector<std::pair<std::string, std::string>> otherKeys() {
  return {
      {"Enter", std::string(keys::enter)}, {"Esc", std::string(keys::escape)}, {"digit", "7"},
      {"space", " "},                      {"Up", std::string(keys::up)},      {"F1", std::string(keys::f1)},
      {"Ctrl-C", keys::ctrl('c')},         {"Alt-x", keys::alt('x')},
  };
}

bool showsConfirmation(const VirtualScreen& screen) { return screen.text(18, 5, 15) == "OK to Print Y/N"; }

bool showsAnotherEnvelope(const VirtualScreen& screen) {
  return screen.text(20, 10, 20) == "Another Envelope Y/N";
}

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

}  // namespace quimbrel::e2e
