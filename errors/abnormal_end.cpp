#include "errors/abnormal_end.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <termios.h>
#include <unistd.h>

namespace quimbrel::abnormal_end {
namespace {

// The terminal and the printer line; a signal handler cannot allocate.
struct KeptLine {
  volatile std::sig_atomic_t kept = 0;
  int fd = -1;
  termios modes{};
  std::array<char, 128> farewell{};
  std::size_t farewellLength = 0;
};

std::array<KeptLine, 2> keptLines;

constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, crashSignals.size()> previousActions{};

// The end goes on as it would have without this handler (the default
// action, or a sanitizer's report): the signal is blocked while the handler
// runs, so raising it again delivers it to the previous action on return.
void onCrash(int number) {
  restoreLines();
  for (std::size_t i = 0; i < crashSignals.size(); ++i) {
    if (crashSignals[i] == number) sigaction(number, &previousActions[i], nullptr);
  }
  raise(number);
}

void onTerminate() {
  restoreLines();
  const char* what = "an exception of unknown type";
  try {
    if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    what = "no exception";
  } catch (const std::bad_alloc&) {
    what = "out of memory";
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  std::fprintf(stderr, "quimbrel: ended abnormally: %s\n", what);
  std::abort();
}

}  // namespace

void install() {
  std::set_terminate(onTerminate);
  struct sigaction action {};
  action.sa_handler = onCrash;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < crashSignals.size(); ++i) sigaction(crashSignals[i], &action, &previousActions[i]);
}

int keepModes(int fd, const termios& modes, std::string_view farewell) {
  for (std::size_t i = 0; i < keptLines.size(); ++i) {
    KeptLine& line = keptLines[i];
    if (line.kept != 0) continue;
    line.fd = fd;
    line.modes = modes;
    line.farewellLength = std::min(farewell.size(), line.farewell.size());
    std::copy_n(farewell.begin(), line.farewellLength, line.farewell.begin());
    line.kept = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void release(int registration) {
  if (registration >= 0 && static_cast<std::size_t>(registration) < keptLines.size()) {
    keptLines[static_cast<std::size_t>(registration)].kept = 0;
  }
}

// At once (TCSANOW): a line that does not take its output must not hold
// the end. The farewell goes out without waiting for the same reason.
void restoreLines() {
  for (KeptLine& line : keptLines) {
    if (line.kept == 0) continue;
    line.kept = 0;
    if (line.farewellLength > 0) {
      [[maybe_unused]] const ssize_t written = write(line.fd, line.farewell.data(), line.farewellLength);
    }
    tcsetattr(line.fd, TCSANOW, &line.modes);
  }
}

}  // namespace quimbrel::abnormal_end
