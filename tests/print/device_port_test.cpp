// The device port against real character devices of the host.

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "errors/endings.h"
#include "errors/signals.h"
#include "print/device_port.h"
#include "print/lpt1_port.h"
#include "print/print_job.h"
#include "tests/support/files.h"
#include "tests/support/job_bytes.h"

namespace quimbrel {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal pair; the port opens the slave, the test reads the master.
struct PseudoTerminal {
  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ADD_FAILURE() << "no pty";
    slavePath = ::ptsname(master);
  }
  ~PseudoTerminal() { closeMaster(); }
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }

  // What has arrived, waiting up to `patience` for `expected` bytes.
  std::string read(std::size_t expected, std::chrono::milliseconds patience = 1s) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (bytes.size() < expected && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{master, POLLIN, 0};
      if (::poll(&readable, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  int master = -1;
  std::string slavePath;
};

std::string expectedJobBytes() {
  return testing::jobBytes(
      {.marginText = " 30 ", .lines = {"Ann", std::string(80, 'L') + "\r\n", "", "\n\x1B\xDB", "End"}});
}

void printTheJob(PrinterPort& port) {
  PrinterChannel channel(port);
  printEnvelope({"PROPORTIONAL", 3.0f, 30.0f}, {"Ann", std::string(80, 'L'), "", "\n\x1B\xDB", "End"}, channel);
}

int codeOfTheJobOn(PrinterPort& port, Step& step) {
  try {
    printTheJob(port);
  } catch (const FatalError& error) {
    step = error.step;
    return error.code;
  }
  return 0;
}

TEST(DevicePort, APseudoTerminalReceivesTheJobUnchanged) {
  PseudoTerminal pty;
  DevicePort port(pty.slavePath);
  printTheJob(port);
  const std::string expected = expectedJobBytes();
  EXPECT_EQ(pty.read(expected.size()), expected);  // raw: no LF turned into CR LF
  EXPECT_EQ(pty.read(1, 50ms), "");
}

// A terminal line as the printer (a console, a serial terminal) is raw
// while the port has it and as found afterwards, however the port ends.
TEST(DevicePort, ATerminalLineGetsItsModesBackAtTheClose) {
  const auto modesOf = [](const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY);
    termios modes{};
    ::tcgetattr(fd, &modes);
    ::close(fd);
    return modes;
  };
  const auto same = [](const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  };
  PseudoTerminal pty;
  const termios found = modesOf(pty.slavePath);
  ASSERT_NE(found.c_lflag & ICANON, 0u) << "a new terminal line is cooked";
  for (const bool byDestructor : {false, true}) {
    auto port = std::make_unique<DevicePort>(pty.slavePath);
    ASSERT_EQ(port->open(), std::nullopt);
    ASSERT_EQ(port->writeByte('\n'), std::nullopt);
    EXPECT_EQ(modesOf(pty.slavePath).c_oflag & OPOST, 0u);
    if (byDestructor) {
      port.reset();
    } else {
      port->close();
    }
    EXPECT_TRUE(same(modesOf(pty.slavePath), found)) << (byDestructor ? "destroyed" : "closed");
    EXPECT_EQ(pty.read(1), "\n");  // sent raw, not turned into CR LF by the modes given back
  }
}

TEST(DevicePort, Lpt1NamesTheDevice) {
  PseudoTerminal pty;
  ::setenv("LPT1", pty.slavePath.c_str(), 1);
  const auto port = makeLpt1Port();
  ::unsetenv("LPT1");
  printTheJob(*port);
  const std::string expected = expectedJobBytes();
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST(DevicePort, WithoutLpt1ItIsTheFirstParallelPrinter) {
  if (::access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this host has a parallel printer";
  ::unsetenv("LPT1");
  const auto port = makeLpt1Port();
  EXPECT_EQ(port->open(), DeviceFault::Unavailable);
}

TEST(DevicePort, AFullDeviceIsOutOfPaperAtTheFirstByte) {
  DevicePort port("/dev/full");
  Step step{};
  EXPECT_EQ(codeOfTheJobOn(port, step), 27);
  EXPECT_EQ(step, Step::SendSpacing);
}

TEST(DevicePort, WhatIsNoCharacterDeviceIsUnavailableAndUntouched) {
  const testing::TempDir scratch{"quimbrel-print"};
  const std::filesystem::path folder = scratch.path();
  const std::filesystem::path file = folder / "printer.txt";
  std::ofstream(file) << "keep";
  const std::filesystem::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  for (const std::filesystem::path& path : {folder / "missing", file, folder, fifo}) {
    DevicePort port(path);
    Step step{};
    EXPECT_EQ(codeOfTheJobOn(port, step), 68) << path;  // a FIFO without reader must not hang the open
    EXPECT_EQ(step, Step::SendSpacing) << path;
  }
  EXPECT_EQ(testing::readFile(file), "keep");
}

TEST(DevicePort, AFifoWithAReaderGetsNothing) {
  const testing::TempDir scratch{"quimbrel-print"};
  const std::filesystem::path folder = scratch.path();
  const std::filesystem::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  DevicePort port(fifo);
  EXPECT_EQ(port.open(), DeviceFault::Unavailable);
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer left, nothing written
  ::close(reader);
}

TEST(DevicePort, ADeviceThatStopsTakingBytesTimesOut) {
  PseudoTerminal pty;  // the master is never read, so the slave fills up
  DevicePort port(pty.slavePath, 100ms);
  ASSERT_EQ(port.open(), std::nullopt);
  std::optional<DeviceFault> fault;
  std::size_t taken = 0;
  while (!fault && taken < (1u << 22)) {
    fault = port.writeByte('x');
    if (!fault) ++taken;
  }
  EXPECT_EQ(fault, DeviceFault::NotReady);
  EXPECT_GT(taken, 0u);
  port.close();
}

TEST(DevicePort, AHungUpTerminalIsAnIoError) {
  PseudoTerminal pty;
  DevicePort port(pty.slavePath, 100ms);
  ASSERT_EQ(port.open(), std::nullopt);
  pty.closeMaster();
  EXPECT_EQ(port.writeByte('x'), DeviceFault::IoError);
  port.close();
}

TEST(DevicePort, AWriteBeforeTheOpenIsUnavailable) {
  DevicePort port("/dev/full");
  EXPECT_EQ(port.writeByte('x'), DeviceFault::Unavailable);
}

// SIGTERM while the printer is stuck ends the program quietly, well before
// the byte's wait runs out. Run in a child: the flag cannot be taken back.
TEST(DevicePortDeathTest, TerminationDuringAStuckByteEndsQuietly) {
  EXPECT_EXIT(
      {
        signals::install();
        PseudoTerminal pty;
        DevicePort port(pty.slavePath, 20s);
        if (port.open()) std::exit(1);
        std::thread terminator([] {
          std::this_thread::sleep_for(200ms);
          ::kill(::getpid(), SIGTERM);
        });
        try {
          while (!port.writeByte('x')) {
          }
        } catch (const QuietEnding&) {
          terminator.join();
          std::exit(3);
        }
        terminator.join();
        std::exit(2);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace quimbrel
