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
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/exec_arguments.h"

namespace quimbrel::bench {
namespace {

}  // namespace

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
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    if (chdir(launch.directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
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
