// The cursor the user had is the cursor the user gets back: the program
// asks the terminal for its style at the start without waiting, takes the
// answer whenever it comes (never as a key), and sets that style at the
// end; without an answer it ends with the terminal's normal cursor. An
// answer still due at the end is waited for a moment; none is left for
// the shell to read.

#include <gtest/gtest.h>

#include "keys.h"
#include "program_test.h"

namespace quimbrel::e2e {
namespace {

enum class Answer {
  AtOnce,        // as the terminal answers
  WhileTyping,   // held until line 1 is half typed
  DuringTheEnd,  // held until the last screen is shown
  Never,
};

struct StyleCase {
  std::string name;
  std::string styleAtStart;  // DECSCUSR, in the terminal before the program reads anything
  Answer answer;
  bool settingsMissing;  // the end at the key prompt, whose pause drops the keys typed so far
  ShownCursor shape;     // at the end
  bool blinking;
  friend void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }
};

// xterm-256color's normal cursor (Se) is a steady block.
const StyleCase styleCases[] = {
    {"BlinkingBarAnsweredAtOnce", "\x1b[5 q", Answer::AtOnce, false, ShownCursor::BarLeft, true},
    {"SteadyUnderlineAnsweredAtOnce", "\x1b[4 q", Answer::AtOnce, false, ShownCursor::Underline, false},
    {"BlinkingBlockAnsweredAtOnce", "\x1b[1 q", Answer::AtOnce, false, ShownCursor::Block, true},
    {"SteadyBarAnsweredWhileTyping", "\x1b[6 q", Answer::WhileTyping, false, ShownCursor::BarLeft, false},
    {"BlinkingUnderlineAnsweredDuringTheEnd", "\x1b[3 q", Answer::DuringTheEnd, false, ShownCursor::Underline, true},
    {"NoAnswer", "\x1b[5 q", Answer::Never, false, ShownCursor::Block, false},
    {"SteadyUnderlineAnsweredBeforeTheKeyPrompt", "\x1b[4 q", Answer::AtOnce, true, ShownCursor::Underline, false},
    {"NoAnswerAtTheKeyPrompt", "\x1b[4 q", Answer::Never, true, ShownCursor::Block, false},
};

class CursorStyleTest : public ProgramTest, public ::testing::WithParamInterface<StyleCase> {
 public:
  static void expectEndAsAsked(PtySession& s, const StyleCase& c) {
    expectTerminalAsFound(s, s.waitForExit());
    EXPECT_EQ(s.screen().cursorShape(), c.shape);
    EXPECT_EQ(s.screen().cursorBlinking(), c.blinking);
    EXPECT_EQ(s.unreadInput(), 0) << "left for the shell";
  }

 protected:
  void SetUp() override {
    if (!GetParam().settingsMissing) writeFile("env.dat", usualSettings);
  }
};

TEST_P(CursorStyleTest, TheEndGivesBackTheStyleTheTerminalHad) {
  const StyleCase& c = GetParam();
  LaunchOptions options = programOptions();
  options.repliesHeld = c.answer != Answer::AtOnce;
  PtySession& s = launch(options);
  s.drawOverScreen(c.styleAtStart);

  if (c.settingsMissing) {
    answerKeyPrompt(s);
    expectEndAsAsked(s, c);
    EXPECT_EQ(s.printerBytes(), "");
    return;
  }
  s.waitUntil([&] { return awaitsLine(s.screen(), 1); }, "the form awaiting line 1");
  if (c.answer == Answer::WhileTyping) {
    press(s, "Ada ");
    s.releaseReplies();
    typeAddress(s, {"Example", sampleAddress[1], sampleAddress[2], sampleAddress[3], sampleAddress[4]});
  } else {
    typeAddress(s, sampleAddress);
  }
  press(s, "y");
  waitForAnotherEnvelope(s);
  s.type("n");
  if (c.answer == Answer::DuringTheEnd) {
    s.waitFor([&] { return showsScreen(s.screen(), ExpectedScreen(greyOnBlack)); }, "the last screen");
    s.releaseReplies();
  }
  expectEndAsAsked(s, c);
  // The answer was never a key: the address went to the printer as typed.
  EXPECT_EQ(printable(s.printerBytes()), printable(sampleJob));
}

INSTANTIATE_TEST_SUITE_P(Answers, CursorStyleTest, ::testing::ValuesIn(styleCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quimbrel::e2e
