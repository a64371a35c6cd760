#include "bench/pty_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/exec_arguments.h"

namespace quimbrel::bench {
// posix_spawn rather than fork: the child shares the benchmark's memory
// until its exec instead of copying its page tables, so the time from the
// start to the frame is the program's, not the harness's. A session of its
// own, in which the terminal's far end, opened first, becomes its
// controlling terminal.
PtyProgram::PtyProgram(const Launch& launch) {
  std::vector<std::string> command = launch.command;
  std::vector<std::string> environment = launch.environment;
  std::vector<char*> argv = testing::execPointers(command);
  std::vector<char*> envp = testing::execPointers(environment);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(launch.rows);
  size.ws_col = static_cast<unsigned short>(launch.columns);
  start_ = Clock::now();
  lastByte_ = start_;
  int programEnd = -1;
  char programEndName[64];
  if (openpty(&master_, &programEnd, programEndName, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  close(programEnd);  // opened again in the child, as its controlling terminal
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, programEndName, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    close(master_);
    throw std::runtime_error(command[0] + ": " + std::strerror(failed));
  }
}

PtyProgram::~PtyProgram() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void PtyProgram::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written <= 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the program's terminal took no input");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string PtyProgram::readSome(std::chrono::milliseconds wait) {
  pollfd readable{master_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return {};
  char buffer[65536];
  const ssize_t count = read(master_, buffer, sizeof buffer);
  if (count <= 0) return {};  // EIO: the program has gone
  lastByte_ = Clock::now();
  return std::string(buffer, static_cast<std::size_t>(count));
}

std::string PtyProgram::readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::string bytes;
  while (Clock::now() < deadline) {
    const std::string some = readSome(quiet);
    if (some.empty()) break;
    bytes += some;
  }
  return bytes;
}

std::string PtyProgram::readCount(std::size_t count, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::string bytes;
  while (bytes.size() < count) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const std::string some = left.count() > 0 ? readSome(left) : std::string();
    if (some.empty()) break;
    bytes += some;
  }
  return bytes;
}

bool PtyProgram::waitForExit(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    readSome(std::chrono::milliseconds(10));  // a full terminal would hold the program up
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      reaped_ = true;
      return true;
    }
  }
  return false;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
  return median(ratios);
}

}  // namespace quimbrel::bench
