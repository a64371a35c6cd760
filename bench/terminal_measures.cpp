// The figures taken with the program in a pseudo-terminal: the bytes of the
// first frame and of line edits, the start-up time next to the peer's, and
// the peak memory of a normal run.

#include <stdexcept>

#include "bench/first_frame.h"
#include "bench/least_bytes.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "tests/support/process_memory.h"

namespace quimbrel::bench {
namespace {

using namespace std::chrono_literals;

constexpr const char* terminalType = "xterm-256color";
// Longer than any pause inside one frame, short enough for many runs.
constexpr auto quietAfterFrame = 250ms;
constexpr auto quietAfterKey = 120ms;
constexpr auto patience = 10s;

Launch launchOf(const Setup& setup, std::vector<std::string> command) {
  return {std::move(command),
          setup.directory,
          {"PATH=/usr/bin:/bin", std::string("TERM=") + terminalType, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
           "HOME=" + setup.directory.string(), "LPT1=/dev/null"}};
}

// The program and an emulated terminal that sees everything it writes.
struct Session {
  explicit Session(const Launch& launch) : program(launch), screen(25, 80) {
    screen.onReply([this](std::string_view reply) { program.type(reply); });
  }

  std::string readUntilQuiet(std::chrono::milliseconds quiet) {
    std::string bytes = program.readUntilQuiet(quiet, patience);
    screen.feed(bytes);
    return bytes;
  }

  template <typename Condition>
  std::string readUntil(Condition done, const char* what) {
    std::string bytes;
    const Clock::time_point deadline = Clock::now() + patience;
    while (!done()) {
      const std::string some = program.readSome(100ms);
      if (Clock::now() > deadline) throw std::runtime_error(std::string("no ") + what + " on the screen");
      screen.feed(some);
      bytes += some;
    }
    return bytes;
  }

  PtyProgram program;
  e2e::VirtualScreen screen;
};

void expectCursorAt(const Session& session, Position at, const char* after) {
  if (session.screen.cursorRow() != at.row || session.screen.cursorColumn() != at.column) {
    throw std::runtime_error(std::string("the cursor is not where it belongs after ") + after);
  }
}

// Where index `index` of address line 1 stands: it starts at row 12, column 34.
Position lineOnePosition(int index) {
  const int cell = 33 + index;
  return {12 + cell / 80, 1 + cell % 80};
}

bool showsText(const e2e::VirtualScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

Figure editFigure(const char* measure, std::size_t programBytes, std::size_t leastBytes) {
  return {measure, "bytes", static_cast<double>(programBytes), static_cast<double>(leastBytes), "least",
          Aim::AtMost, 1.15};
}

std::string pastedLine() {
  const std::string words = "Ada Example, 1 Main Street, Springfield ";
  std::string line;
  while (line.size() < 255) line += words;
  return line.substr(0, 255);
}

}  // namespace

Figure formDrawingBytes(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  const TerminalStrings terminal(terminalType);
  Session session(launchOf(setup, {setup.program.string()}));
  const std::string frame = session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  return {"form: bytes to the first complete frame", "bytes", static_cast<double>(frame.size()),
          static_cast<double>(leastBytesToDraw(model, terminal)), "least", Aim::AtMost, 1.15};
}

std::vector<Figure> lineEditingBytes(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  const TerminalStrings terminal(terminalType);
  Session session(launchOf(setup, {setup.program.string()}));
  session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  std::vector<Figure> figures;

  for (char c : std::string("abcdefghij")) {
    session.program.type(std::string(1, c));
    session.readUntilQuiet(quietAfterKey);
  }
  session.program.type("k");
  const std::string typed = session.readUntilQuiet(quietAfterKey);
  expectCursorAt(session, lineOnePosition(11), "typing");
  figures.push_back(editFigure("edit: one character typed at the end", typed.size(), glyphBytes('k')));

  session.program.type("\x7f");
  const std::string rubbedOut = session.readUntilQuiet(quietAfterKey);
  expectCursorAt(session, lineOnePosition(10), "Backspace");
  figures.push_back(editFigure("edit: Backspace at the end", rubbedOut.size(), 2 * terminal.leftOne() + 1));

  session.program.type("\x15");  // Ctrl-U empties the line
  session.readUntilQuiet(quietAfterKey);
  const std::string line = pastedLine();
  session.program.type(line);
  const std::string pasted = session.readUntilQuiet(quietAfterFrame);
  expectCursorAt(session, lineOnePosition(255), "the paste");
  std::size_t lineBytes = 0;
  for (char c : line) lineBytes += glyphBytes(static_cast<std::uint8_t>(c));
  figures.push_back(editFigure("edit: a pasted 255-character line", pasted.size(), lineBytes));

  session.program.type("\x1b[H");
  const std::string home = session.readUntilQuiet(quietAfterFrame);
  expectCursorAt(session, lineOnePosition(0), "Home");
  figures.push_back(editFigure("edit: Home on a 255-character line", home.size(),
                               terminal.leastMove(lineOnePosition(255), lineOnePosition(0))));
  return figures;
}

// From the fork to the last byte before the output rests, the same for
// both programs; the program's rest is checked to be the complete form.
Figure startUpTime(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  std::vector<double> programTimes;
  std::vector<double> peerTimes;
  for (int run = 0; run < setup.runs; ++run) {
    {
      Session session(launchOf(setup, {setup.program.string()}));
      session.readUntilQuiet(quietAfterFrame);
      if (!screenShows(session.screen, model)) throw std::runtime_error("the program rested before its form");
      programTimes.push_back(Milliseconds(session.program.lastByteTime() - session.program.startTime()).count());
    }
    {
      Session session(launchOf(setup, {setup.peer.string(), "--inputbox", "Address line 1", "8", "60"}));
      session.readUntilQuiet(quietAfterFrame);
      if (!showsText(session.screen, "Address line 1")) throw std::runtime_error("the peer rested before its input box");
      peerTimes.push_back(Milliseconds(session.program.lastByteTime() - session.program.startTime()).count());
    }
  }
  return {"start to first complete frame, median of " + std::to_string(setup.runs), "ms", median(programTimes),
          median(peerTimes), setup.peer.filename().string(), Aim::Below, 1.0, medianRatio(programTimes, peerTimes)};
}

Figure peakResidentMemory(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  Session session(launchOf(setup, {setup.program.string()}));
  session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  session.program.type("Ada Example\r1 Main Street\rSpringfield\r\r\rY");
  session.readUntil([&] { return session.screen.rowText(20).find("Another Envelope Y/N") != std::string::npos; },
                    "second prompt");
  const long peak = testing::processStatusKiB(session.program.pid(), "VmHWM");
  session.program.type("N");
  if (!session.program.waitForExit(patience)) throw std::runtime_error("the program did not end");
  return {"peak resident memory (VmHWM), one envelope", "KiB", static_cast<double>(peak), 4096, "aim", Aim::Below,
          1.0};
}

}  // namespace quimbrel::bench
