#pragma once
// The fixture of the program's own end-to-end cases: start it on a
// settings file, type addresses, answer its prompts.

#include <array>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected_screen.h"
#include "session_test.h"
#include "tests/support/job_bytes.h"

namespace quimbrel::e2e {

using Address = std::array<std::string, 5>;

inline constexpr std::string_view usualSettings = "PROPORTIONAL\r\n3\r\n10\r\n";

inline const Address sampleAddress = {"Ada Example", "1 Main Street", "Springfield", "", "USA"};

// The job of any address of printable bytes for usualSettings.
inline std::string usualJob(const Address& address) { return jobBytes({.lines = brokenAtColumn80(address)}); }
// The job of sampleAddress for usualSettings.
inline const std::string sampleJob = usualJob(sampleAddress);

// Keys that are neither Y nor N, by name, as a yes/no prompt must ignore them.
std::vector<std::pair<std::string, std::string>> otherKeys();

class ProgramTest : public SessionTest {
 public:
  // Session steps, also for tables of cases outside the fixture.
  // All five lines with Enter after each, typed ahead in one go, then
  // waits for "OK to Print Y/N".
  static void typeAddress(PtySession& session, const Address& address);
  // One key, then waits until the output is quiet.
  static void press(PtySession& session, std::string_view key);
  static void waitForAnotherEnvelope(PtySession& session);

  // Each of otherKeys() leaves the screen as it was, prints nothing and
  // ends nothing.
  static void expectOtherKeysIgnored(PtySession& session);

  // At the key prompt: the program still waits once the prompt's pause is
  // over (the keys typed before it are gone), and one key ends it; the
  // second also expects exit status 0 and the terminal as it was found.
  static void answerKeyPrompt(PtySession& session);
  static void expectEndAfterKey(PtySession& session);
  static void expectTerminalAsFound(PtySession& session, const ExitStatus& status);
  // From the form awaiting line 1: sampleAddress typed, Y, then N at
  // "Another Envelope": its job whole, the end with the terminal as found.
  static void expectSampleEnvelopeThenEnd(PtySession& session);

 protected:
  // Starts the program and waits for the form to await line 1.
  PtySession& startProgram();
  PtySession& startProgram(const LaunchOptions& options);
};

// The line of the fatal error report as a pattern: message, module, and
// the failing step's segment:offset in upper-case hexadecimal.
std::string reportLine(const std::string& message);
inline const std::string keyPrompt = "Hit any key to return to system";
// The first row whose text matches, 0 for none.
int rowMatching(const VirtualScreen& screen, const std::regex& pattern);
bool showsKeyPrompt(const VirtualScreen& screen);

// The text of the screen from `row` down, the rows joined as a line that
// wraps at the last column would run on.
std::string textFrom(const VirtualScreen& screen, int row);
// The line that names a fatal error's cause on standard error, as a pattern.
std::string causePattern(const std::string& words);
// After the ending: `cause` (a pattern of causePattern's) on the shell's
// line below the row that `lowestRowShown` matches, and the terminal's
// cursor after it at column 1.
void expectCauseBelow(const PtySession& session, const std::regex& lowestRowShown, const std::string& cause);
// The lowest row that shows a glyph or a colour other than black (0 for
// none), and the check that the cursor waits at column 1 right below it:
// the shell's prompt comes on a clean line.
int lowestRowShowingAnything(const VirtualScreen& screen);
void expectCleanLine(const PtySession& session);
inline const std::regex instructionLine("ENVELOPE WILL PRINT AFTER 5TH LINE IS ENTERED");

bool showsConfirmation(const VirtualScreen& screen);
bool showsAnotherEnvelope(const VirtualScreen& screen);
bool awaitsLine(const VirtualScreen& screen, int line);

}  // namespace quimbrel::e2e
