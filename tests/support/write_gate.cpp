#include "tests/support/write_gate.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quimbrel::testing {
namespace {

using namespace std::chrono_literals;

constexpr int syscallStop = SIGTRAP | 0x80;  // with PTRACE_O_TRACESYSGOOD

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

bool isSyscallStop(int status) { return WIFSTOPPED(status) && WSTOPSIG(status) == syscallStop; }

bool isEventStop(int status) { return WIFSTOPPED(status) && (status >> 16) != 0; }

}  // namespace

WriteGate::WriteGate(pid_t pid) : pid_(pid) {
  if (ptrace(PTRACE_SEIZE, pid_, nullptr, PTRACE_O_TRACESYSGOOD) != 0) fail("ptrace seize");
  attached_ = true;
  if (ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr) != 0) fail("ptrace interrupt");
  nextStop([] {}, std::chrono::steady_clock::now() + 5s);
}

WriteGate::~WriteGate() {
  if (!attached_) return;
  // Detaching needs a stopped program; one that will not stop is left to
  // the session, which kills it.
  try {
    ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr);
    nextStop([] {}, std::chrono::steady_clock::now() + 1s);
    release();
  } catch (const std::exception&) {
  }
}

void WriteGate::stopBeforeWriteBeyond(const std::string& path, std::size_t bytes,
                                      const std::function<void()>& meanwhile, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t written = 0;
  bool inWriteToPath = false;
  int signalToDeliver = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid_, nullptr, signalToDeliver) != 0) fail("ptrace syscall");
    const int status = nextStop(meanwhile, deadline);
    signalToDeliver = 0;
    if (!isSyscallStop(status)) {
      // A signal on its way to the program goes on to it.
      if (!isEventStop(status)) signalToDeliver = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info) <= 0) fail("ptrace syscall info");
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      inWriteToPath = info.entry.nr == SYS_write && writesTo(static_cast<int>(info.entry.args[0]), path);
      if (inWriteToPath && written >= bytes) return;
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && inWriteToPath) {
      if (info.exit.rval > 0) written += static_cast<std::size_t>(info.exit.rval);
      inWriteToPath = false;
    }
  }
}

// The system call is turned into one that does not exist on its way in, so
// nothing is written, and its result is set to the error on its way out
// (in the registers of x86-64, the machines these tests run on).
void WriteGate::refuseStoppedWrite(int error) {
  user_regs_struct registers{};
  if (ptrace(PTRACE_GETREGS, pid_, nullptr, &registers) != 0) fail("ptrace getregs");
  registers.orig_rax = static_cast<unsigned long long>(-1);
  if (ptrace(PTRACE_SETREGS, pid_, nullptr, &registers) != 0) fail("ptrace setregs (entry)");
  if (ptrace(PTRACE_SYSCALL, pid_, nullptr, 0) != 0) fail("ptrace syscall");
  for (;;) {
    const int status = nextStop([] {}, std::chrono::steady_clock::now() + 5s);
    if (isSyscallStop(status)) break;
    if (ptrace(PTRACE_SYSCALL, pid_, nullptr, isEventStop(status) ? 0 : WSTOPSIG(status)) != 0) fail("ptrace syscall");
  }
  if (ptrace(PTRACE_GETREGS, pid_, nullptr, &registers) != 0) fail("ptrace getregs");
  registers.rax = static_cast<unsigned long long>(-static_cast<long long>(error));
  if (ptrace(PTRACE_SETREGS, pid_, nullptr, &registers) != 0) fail("ptrace setregs (exit)");
}

void WriteGate::release() {
  if (!attached_) return;
  attached_ = false;
  if (ptrace(PTRACE_DETACH, pid_, nullptr, nullptr) != 0) fail("ptrace detach");
}

int WriteGate::nextStop(const std::function<void()>& meanwhile, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG | __WALL);
    if (done < 0) fail("waitpid (traced)");
    if (done == pid_) {
      if (WIFSTOPPED(status)) return status;
      attached_ = false;
      throw std::runtime_error("the traced program ended before the awaited write");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the traced program did not reach the awaited write in time");
    }
    meanwhile();
    std::this_thread::sleep_for(50us);
  }
}

bool WriteGate::writesTo(int fd, const std::string& path) const {
  const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
  std::array<char, 256> target{};
  const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
  return length > 0 && path == std::string_view(target.data(), static_cast<std::size_t>(length));
}

}  // namespace quimbrel::testing
