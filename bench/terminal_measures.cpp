// The figures taken with the program in a pseudo-terminal: the bytes of the
// first frame and of line edits, the start-up time next to the peer's, and
// the peak memory of a normal run.

#include <fstream>
#include <stdexcept>

#include "bench/first_frame.h"
#include "bench/least_bytes.h"
#include "bench/measures.h"
#include "bench/pty_program.h"
#include "tests/support/process_memory.h"

namespace quimbrel::bench {
namespace {

using namespace std::chrono_literals;

// Used both for the child's TERM and for the strings the least bytes are counted from; with two
// different types the figures would not be comparable.
constexpr const char* terminalType = "xterm-256color";
// Longer than any pause inside one frame, short enough for many runs.
constexpr auto quietAfterFrame = 250ms;
// For edits that redraw little; the edits of long lines pass quietAfterFrame instead.
constexpr auto quietAfterKey = 120ms;
// Running out of it is an error in readUntil, while readUntilQuiet simply returns what has come so
// far.
constexpr auto patience = 10s;

// This is the child's whole environment, so the caller's own locale or settings cannot change the
// bytes. The scratch directory is both working and home directory, and LPT1 sends printed
// envelopes to /dev/null.
Launch launchOf(const Setup& setup, std::vector<std::string> command) {
  return {std::move(command),
          setup.directory,
          {"PATH=/usr/bin:/bin", std::string("TERM=") + terminalType, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
           "HOME=" + setup.directory.string(), "LPT1=/dev/null"}};
}

// The program and an emulated terminal that sees everything it writes.
struct Session {
  // The 25 by 80 screen must match the default size in Launch, or wrapping and cursor positions
  // would differ. Replies of the emulated terminal are typed back to the program as a real
  // terminal would send them. The callback holds this object's address, so a Session must stay
  // where it was built.
  explicit Session(const Launch& launch) : program(launch), screen(25, 80) {
    screen.onReply([this](std::string_view reply) { program.type(reply); });
  }

  std::string readUntilQuiet(std::chrono::milliseconds quiet) {
    std::string bytes = program.readUntilQuiet(quiet, patience);
    screen.feed(bytes);
    return bytes;
  }

  // The condition is tested before the first read, so one that already holds returns an empty
  // string. Output is fed in whole reads, so the result may include bytes that came in the same
  // read as the one completing the condition. A read of 100 ms with no output is no failure; only
  // the deadline is.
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
  testing::VirtualScreen screen;
};

// The least bytes are worked out from the screen the program really left, so a wrong result would
// be measured as if it were right. Checking the cursor catches an edit that did not do what was
// meant.
void expectCursorAt(const Session& session, Position at, const char* after) {
  if (session.screen.cursorRow() != at.row || session.screen.cursorColumn() != at.column) {
    throw std::runtime_error(std::string("the cursor is not where it belongs after ") + after);
  }
}

// Where index `index` of address line 1 stands: it starts at row 12, column 34.
Position lineOnePosition(int index) {
  // Cells count from 0 at the left of row 12, and the line runs on across 80-column rows. Index 0
  // is cell 33, column 34; index 47 is cell 80, row 13 column 1; index 255 is cell 288, row 15
  // column 49.
  const int cell = 33 + index;
  return {12 + cell / 80, 1 + cell % 80};
}

bool showsText(const testing::VirtualScreen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

Figure bytesFigure(std::string measure, std::size_t programBytes, std::size_t leastBytes) {
  return {std::move(measure), "bytes", static_cast<double>(programBytes), {"least", static_cast<double>(leastBytes)},
          Aim::AtMost,        1.15};
}

std::string pastedLine(std::size_t length) {
  // The phrase is 40 characters long, so 255 takes seven copies cut back from 280, and 200 is
  // exactly five. Mixed words leave few runs of one glyph that a repeat string could shorten.
  const std::string words = "Ada Example, 1 Main Street, Springfield ";
  std::string line;
  while (line.size() < length) line += words;
  return line.substr(0, length);
}

// One key's bytes, once the screen has settled, beside the least that
// turns the screen before it, in the colours then in force, into the
// screen after it.
Figure editFigure(Session& session, const char* measure, std::string_view keys, Position cursorAfter,
                  const TerminalStrings& terminal, std::chrono::milliseconds quiet = quietAfterKey) {
  const Picture before = pictureOf(session.screen);
  const testing::ColourPair pen = session.screen.penColours();
  const testing::ShownCursor shapeBefore = session.screen.cursorShape();
  session.program.type(keys);
  const std::string bytes = session.readUntilQuiet(quiet);
  expectCursorAt(session, cursorAfter, measure);
  if (session.screen.cursorShape() != shapeBefore)
    throw std::runtime_error(std::string("the cursor changed its shape at ") + measure);
  return bytesFigure(measure, bytes.size(),
                     leastBytesToChange(before, pictureOf(session.screen), terminal,
                                        PictureCell{U' ', pen.foreground, pen.background}));
}

}  // namespace

Figure formDrawingBytes(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  const TerminalStrings terminal(terminalType);
  Session session(launchOf(setup, {setup.program.string()}));
  const std::string frame = session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  constexpr int steadyUnderline = 4;
  // leastBytesToDraw leaves the cursor's shape out, so the bytes for setting it are added here
  // when the first frame asks for an underline.
  const std::size_t shape = model.cursorShape() == CursorShape::Underline ? terminal.cursorStyle(steadyUnderline) : 0;
  return bytesFigure("form: bytes to the first complete frame", frame.size(),
                     leastBytesToDraw(pictureOf(model), terminal) + shape);
}

std::vector<Figure> lineEditingBytes(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  const TerminalStrings terminal(terminalType);
  Session session(launchOf(setup, {setup.program.string()}));
  session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  std::vector<Figure> figures;

  // The pen the form left drawn last is not the line's.
  figures.push_back(editFigure(session, "edit: the first key after the form", "a", lineOnePosition(1), terminal));
  for (char c : std::string("bcdefghij")) {
    session.program.type(std::string(1, c));
    session.readUntilQuiet(quietAfterKey);
  }
  figures.push_back(editFigure(session, "edit: one character typed at the end", "k", lineOnePosition(11), terminal));
  figures.push_back(editFigure(session, "edit: Backspace at the end", "\x7f", lineOnePosition(10), terminal));

  session.program.type("\x15");  // Ctrl-U empties the line
  session.readUntilQuiet(quietAfterKey);
  figures.push_back(editFigure(session, "edit: a pasted 255-character line", pastedLine(255), lineOnePosition(255),
                               terminal, quietAfterFrame));
  figures.push_back(editFigure(session, "edit: Home on a 255-character line", "\x1b[H", lineOnePosition(0), terminal,
                               quietAfterFrame));

  session.program.type("\x15");
  session.readUntilQuiet(quietAfterKey);
  session.program.type(pastedLine(200));
  session.readUntilQuiet(quietAfterFrame);
  session.program.type("\x1b[H\x1b[2~");  // Home, and insert mode on
  session.readUntilQuiet(quietAfterFrame);
  figures.push_back(editFigure(session, "edit: insert at the front of a 200-char line", "x", lineOnePosition(1),
                               terminal, quietAfterFrame));
  session.program.type("\x1b[H");
  session.readUntilQuiet(quietAfterKey);
  figures.push_back(editFigure(session, "edit: Del at the front of a 201-char line", "\x1b[3~", lineOnePosition(0),
                               terminal, quietAfterFrame));
  return figures;
}

namespace {

std::vector<std::string> peerInputBox(const std::filesystem::path& peer) {
  // The label must stay the text that showsText looks for in the peers' measures. The two numbers
  // are the height and width of the box.
  return {peer.string(), "--inputbox", "Address line 1", "8", "60"};
}

// What a command shows once its output rests, from a run that is not
// timed: the bytes up to the rest and the screen they leave, checked to be
// the complete form or the peer's input box.
struct RestingFrame {
  std::string bytes;
  testing::ScreenSnapshot screen;
};

RestingFrame restingFrame(const Setup& setup, const std::vector<std::string>& command, const TextConsole* form) {
  Session session(launchOf(setup, command));
  std::string bytes = session.readUntilQuiet(quietAfterFrame);
  const bool complete = form ? screenShows(session.screen, *form) : showsText(session.screen, "Address line 1");
  if (!complete) throw std::runtime_error(command[0] + " rested before its first frame was complete");
  return {std::move(bytes), session.screen.snapshot()};
}

// From the start to the read that brings the resting frame's last byte.
// The run ends there, so that the next one starts at once: a run that
// followed the rest of another would start on processors gone idle, which
// costs every command a few tenths of a millisecond. Its screen is checked
// afterwards, away from the clock.
double startUpMilliseconds(const Setup& setup, const std::vector<std::string>& command, const RestingFrame& frame) {
  PtyProgram program(launchOf(setup, command));
  const std::string bytes = program.readCount(frame.bytes.size(), patience);
  const double elapsed = Milliseconds(program.lastByteTime() - program.startTime()).count();
  testing::VirtualScreen screen(25, 80);
  screen.feed(bytes);
  if (bytes.size() != frame.bytes.size() || screen.snapshot() != frame.screen) {
    throw std::runtime_error(command[0] + " drew another first frame than the one it rests on");
  }
  return elapsed;
}

// The program's first frame, as it writes it, for the floor to write.
std::filesystem::path firstFrameFile(const Setup& setup, const RestingFrame& frame) {
  const std::filesystem::path file = setup.directory / "first-frame";
  std::ofstream(file, std::ios::binary) << frame.bytes;
  return file;
}

std::string nameOf(const std::filesystem::path& peer) { return peer.filename().string(); }

long peakOfPeer(const Setup& setup, const std::filesystem::path& peer) {
  Session session(launchOf(setup, peerInputBox(peer)));
  session.readUntil([&] { return showsText(session.screen, "Address line 1"); }, "input box");
  session.program.type("Ada Example");
  session.readUntilQuiet(quietAfterKey);
  // Read while the peer still runs, since its process status goes with it. VmHWM is a high-water
  // mark, so it also covers memory used at start-up and given back since. The Session then kills
  // the peer as it goes out of scope.
  return testing::processStatusKiB(session.program.pid(), "VmHWM");
}

long peakOfProgram(const Setup& setup, const TextConsole& model) {
  Session session(launchOf(setup, {setup.program.string()}));
  session.readUntil([&] { return screenShows(session.screen, model); }, "form");
  // Five address lines, the last two empty, each ended by a carriage return, then "Y" to print.
  // The second prompt shows that the envelope is done, so the peak includes the printing.
  session.program.type("Ada Example\r1 Main Street\rSpringfield\r\r\rY");
  session.readUntil([&] { return session.screen.rowText(20).find("Another Envelope Y/N") != std::string::npos; },
                    "second prompt");
  const long peak = testing::processStatusKiB(session.program.pid(), "VmHWM");
  // Sent after the peak is read, because "N" ends the program.
  session.program.type("N");
  if (!session.program.waitForExit(patience)) throw std::runtime_error("the program did not end");
  return peak;
}

}  // namespace

Figure startUpTime(const Setup& setup) {
  const TextConsole model = firstFrameModel();
  const std::vector<std::string> program = {setup.program.string()};
  const RestingFrame programFrame = restingFrame(setup, program, &model);
  const std::string frameFile = firstFrameFile(setup, programFrame).string();
  const std::vector<std::string> floor = {setup.floor.string(), frameFile, "-", "0"};
  const RestingFrame floorFrame = restingFrame(setup, floor, &model);
  const std::vector<std::string> sharedFloor = {setup.sharedFloor.string(), frameFile, "-", "0"};
  std::vector<RestingFrame> peerFrames;
  for (const std::filesystem::path& peer : setup.peers)
    peerFrames.push_back(restingFrame(setup, peerInputBox(peer), nullptr));
  std::vector<double> programTimes;
  std::vector<double> floorTimes;
  std::vector<double> sharedFloorTimes;
  std::vector<std::vector<double>> peerTimes(setup.peers.size());
  for (int run = 0; run < setup.runs; ++run) {
    programTimes.push_back(startUpMilliseconds(setup, program, programFrame));
    floorTimes.push_back(startUpMilliseconds(setup, floor, floorFrame));
    sharedFloorTimes.push_back(startUpMilliseconds(setup, sharedFloor, floorFrame));
    for (std::size_t peer = 0; peer < setup.peers.size(); ++peer) {
      peerTimes[peer].push_back(startUpMilliseconds(setup, peerInputBox(setup.peers[peer]), peerFrames[peer]));
    }
  }
  // clang-format off
  Figure figure{"start to first complete frame", "ms", median(programTimes),
                {"floor", median(floorTimes), medianRatio(programTimes, floorTimes)}, Aim::AtMost, 1.3};
  // clang-format on
  figure.others.push_back({"floor-shared", median(sharedFloorTimes), medianRatio(programTimes, sharedFloorTimes)});
  for (std::size_t peer = 0; peer < setup.peers.size(); ++peer) {
    figure.others.push_back(
        {nameOf(setup.peers[peer]), median(peerTimes[peer]), medianRatio(programTimes, peerTimes[peer])});
  }
  return figure;
}

// VmHWM: the program at "Another Envelope Y/N" after one envelope, the
// peers at their input box with a line typed; the median of a few runs.
Figure peakResidentMemory(const Setup& setup) {
  constexpr int memoryRuns = 5;
  const TextConsole model = firstFrameModel();
  std::vector<double> program;
  std::vector<std::vector<double>> peers(setup.peers.size());
  for (int run = 0; run < memoryRuns; ++run) {
    program.push_back(static_cast<double>(peakOfProgram(setup, model)));
    for (std::size_t peer = 0; peer < setup.peers.size(); ++peer) {
      peers[peer].push_back(static_cast<double>(peakOfPeer(setup, setup.peers[peer])));
    }
  }
  // The first peer named on the command line is the one aimed against; the others are only shown,
  // which is why the loop below starts at 1. There is no paired ratio here, so the medians are
  // divided: 4000 KiB against 5000 gives 0.8, just met.
  if (setup.peers.empty()) throw std::runtime_error("no peer program to set the peak memory against");
  // clang-format off
  Figure figure{"peak resident memory (VmHWM)", "KiB", median(program),
                {nameOf(setup.peers[0]), median(peers[0])}, Aim::AtMost, 0.8};
  // clang-format on
  for (std::size_t peer = 1; peer < setup.peers.size(); ++peer) {
    figure.others.push_back({nameOf(setup.peers[peer]), median(peers[peer])});
  }
  return figure;
}

Figure installedSize(const Setup& setup) {
  const auto kilobytes = [](const std::filesystem::path& file) {
    // A kilobyte is 1000 bytes here. A file of 399,999 bytes meets the aim of 400, while one of
    // 400,000 gives a ratio of 1.0 and misses it, as the aim is strictly below. Only the file
    // itself counts, not the libraries it loads. A file that cannot be found makes file_size
    // throw.
    return static_cast<double>(std::filesystem::file_size(file)) / 1000;
  };
  Figure figure{"installed binary", "KB", kilobytes(setup.installed), {"aim", 400}, Aim::Below, 1.0};
  for (const std::filesystem::path& peer : setup.peers) figure.others.push_back({nameOf(peer), kilobytes(peer)});
  return figure;
}

}  // namespace quimbrel::bench
