#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "terminal/redirected_keyboard.h"
#include "terminal/terminal_keyboard.h"
#include "errors/endings.h"
#include "errors/signals.h"

namespace quimbrel {
namespace {

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    ASSERT_GT(written, 0);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool readableWithin(int fd, int milliseconds) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, milliseconds) == 1;
}

// Counts the calls; optionally sends bytes to the input when asked to
// present, which only a keyboard that presents before it blocks will see.
struct ScriptedDisplay final : Display {
  int presents = 0;
  int signalChecks = 0;
  int inputFd = -1;
  std::vector<std::string> onPresent;
  std::string onSignals;

  void present() override {
    ++presents;
    if (!onPresent.empty()) {
      sendAll(inputFd, onPresent.front());
      onPresent.erase(onPresent.begin());
    }
  }
  void handleSignals() override {
    ++signalChecks;
    signals::takeResize();
    if (!onSignals.empty()) sendAll(inputFd, std::exchange(onSignals, {}));
  }
};

// A signal to this process a moment later, while the keyboard waits.
class LateSignal {
 public:
  explicit LateSignal(int number)
      : sender_([number] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          kill(getpid(), number);
        }) {}
  ~LateSignal() { sender_.join(); }
  LateSignal(const LateSignal&) = delete;
  LateSignal& operator=(const LateSignal&) = delete;

 private:
  std::thread sender_;
};

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  ~Pipe() {
    close(readEnd);
    closeWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeWriteEnd() {
    if (writeEnd >= 0) close(std::exchange(writeEnd, -1));
  }
};

class RedirectedKeyboardTest : public ::testing::Test {
 protected:
  RedirectedKeyboardTest() {
    signals::install();
    display_.inputFd = input_.writeEnd;
  }
  void send(std::string_view bytes) { sendAll(input_.writeEnd, bytes); }
  void endInput() { input_.closeWriteEnd(); }

  Pipe input_;
  ScriptedDisplay display_;
  RedirectedKeyboard keyboard_{input_.readEnd, display_};
};

TEST_F(RedirectedKeyboardTest, EveryByteIsOneKeyThenTheEnd) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7 % 256);
  send(bytes);
  endInput();
  for (unsigned char expected : bytes) {
    ASSERT_EQ(keyboard_.waitKey(), characterKey(expected));
  }
  EXPECT_EQ(keyboard_.waitKey(), std::nullopt);
  EXPECT_EQ(keyboard_.waitKey(), std::nullopt);
  EXPECT_FALSE(keyboard_.isConsole());
}

// The bytes of the last read not yet taken are offered as they are; what
// is taken of them no waitKey() gives again.
TEST_F(RedirectedKeyboardTest, TheBytesReadAheadAreTheKeysToCome) {
  EXPECT_TRUE(keyboard_.bytesAhead().empty());  // nothing read yet
  send(std::string("ab\0cd", 5));
  ASSERT_EQ(keyboard_.waitKey(), characterKey('a'));
  const std::span<const std::uint8_t> ahead = keyboard_.bytesAhead();
  EXPECT_EQ(std::string(ahead.begin(), ahead.end()), std::string("b\0cd", 4));
  keyboard_.takeBytesAhead(3);
  EXPECT_EQ(keyboard_.bytesAhead().size(), 1u);
  EXPECT_EQ(keyboard_.waitKey(), characterKey('d'));
  EXPECT_TRUE(keyboard_.bytesAhead().empty());
  endInput();
  EXPECT_EQ(keyboard_.waitKey(), std::nullopt);
}

TEST_F(RedirectedKeyboardTest, PresentsBeforeItWaits) {
  display_.onPresent = {"a", "b"};
  EXPECT_EQ(keyboard_.waitKey(), characterKey('a'));
  EXPECT_EQ(keyboard_.waitKey(), characterKey('b'));
  EXPECT_EQ(display_.presents, 2);
}

TEST_F(RedirectedKeyboardTest, KeyWaitingTellsWithoutTaking) {
  EXPECT_FALSE(keyboard_.keyWaiting());
  send("k");
  EXPECT_TRUE(keyboard_.keyWaiting());
  EXPECT_TRUE(keyboard_.keyWaiting());
  EXPECT_EQ(keyboard_.waitKey(), characterKey('k'));
  endInput();
  EXPECT_FALSE(keyboard_.keyWaiting());
  EXPECT_EQ(keyboard_.waitKey(), std::nullopt);
}

TEST_F(RedirectedKeyboardTest, DiscardingKeepsTheInput) {
  send("xy");
  EXPECT_EQ(keyboard_.waitKey(), characterKey('x'));
  keyboard_.discardWaiting();
  EXPECT_EQ(keyboard_.waitKey(), characterKey('y'));
}

TEST_F(RedirectedKeyboardTest, InterruptIsCtrlBreakAndTheInputGoesOn) {
  {
    LateSignal interrupt(SIGINT);
    EXPECT_EQ(keyboard_.waitKey(), namedKey(KeyId::Break));
  }
  send("z");
  EXPECT_EQ(keyboard_.waitKey(), characterKey('z'));
}

TEST_F(RedirectedKeyboardTest, ResizeGoesToTheDisplayAndTheWaitGoesOn) {
  display_.onSignals = "r";
  LateSignal resize(SIGWINCH);
  EXPECT_EQ(keyboard_.waitKey(), characterKey('r'));
  EXPECT_EQ(display_.signalChecks, 1);
}

// A terminal keyboard on the slave side of a pseudo-terminal in raw mode,
// the way the terminal sets it up; the test types on the master side.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  TerminalKeyboardTest() {
    signals::install();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes{};
    if (slave_ < 0 || tcgetattr(slave_, &modes) != 0) std::abort();
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    display_.inputFd = master_;
  }
  ~TerminalKeyboardTest() override {
    close(slave_);
    hangUp();
  }
  void type(std::string_view bytes) { sendAll(master_, bytes); }
  void hangUp() {
    if (master_ >= 0) close(std::exchange(master_, -1));
  }

  int master_ = -1;
  int slave_ = -1;
  ScriptedDisplay display_;
  KeyDecoder decoder_{"xterm"};
  std::optional<TerminalKeyboard> keyboard_;
  TerminalKeyboard& keyboard() {
    if (!keyboard_) keyboard_.emplace(slave_, display_, decoder_);
    return *keyboard_;
  }
};

TEST_F(TerminalKeyboardTest, TypedAheadKeysComeInOrder) {
  type("a\x1b[A\x03\xc3\xa9\x1b[1;5D\r");
  const std::vector<Key> expected = {
      characterKey('a'), namedKey(KeyId::Up), characterKey(3), characterKey(130), namedKey(KeyId::Left, modifier::ctrl),
      characterKey(13)};
  for (const Key& key : expected) EXPECT_EQ(keyboard().waitKey(), key);
  EXPECT_TRUE(keyboard().isConsole());
}

TEST_F(TerminalKeyboardTest, PresentsBeforeItWaits) {
  display_.onPresent = {"p"};
  EXPECT_EQ(keyboard().waitKey(), characterKey('p'));
  EXPECT_EQ(display_.presents, 1);
}

TEST_F(TerminalKeyboardTest, EscAloneIsEscAfterTheWait) {
  type("\x1b");
  EXPECT_EQ(keyboard().waitKey(), characterKey(27));
  type("\x1bx");
  EXPECT_EQ(keyboard().waitKey(), altKey('x'));
}

TEST_F(TerminalKeyboardTest, KeyWaitingTellsWithoutTaking) {
  EXPECT_FALSE(keyboard().keyWaiting());
  type("\x1b[B");
  ASSERT_TRUE(readableWithin(slave_, 1000));
  EXPECT_TRUE(keyboard().keyWaiting());
  EXPECT_EQ(keyboard().waitKey(), namedKey(KeyId::Down));
  EXPECT_FALSE(keyboard().keyWaiting());
}

TEST_F(TerminalKeyboardTest, DiscardDropsDecodedAndUnreadKeys) {
  type("ab");
  ASSERT_TRUE(readableWithin(slave_, 1000));
  ASSERT_TRUE(keyboard().keyWaiting());  // "ab" now decoded and queued
  type("cd\x1b[");
  ASSERT_TRUE(readableWithin(slave_, 1000));
  keyboard().discardWaiting();
  EXPECT_FALSE(keyboard().keyWaiting());
  type("z");
  EXPECT_EQ(keyboard().waitKey(), characterKey('z'));
}

TEST_F(TerminalKeyboardTest, InterruptIsCtrlBreak) {
  LateSignal interrupt(SIGINT);
  EXPECT_EQ(keyboard().waitKey(), namedKey(KeyId::Break));
}

TEST_F(TerminalKeyboardTest, HangUpEndsQuietly) {
  keyboard();
  hangUp();
  EXPECT_THROW(keyboard().waitKey(), QuietEnding);
}

TEST(KeyboardDeathTest, TerminationEndsTheWaitQuietly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signals::install();
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(1);
        HeadlessDisplay display;
        RedirectedKeyboard keyboard(fds[0], display);
        raise(SIGTERM);
        try {
          keyboard.waitKey();
        } catch (const QuietEnding&) {
          std::_Exit(7);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace quimbrel
