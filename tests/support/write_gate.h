#pragma once
// Holds a running program at an exact byte of its output to one file: it
// is traced system call by system call until it is about to write more
// than a given count of bytes there, and stays stopped in that write until
// released, or until the write is made to fail as the system would refuse
// it. A printer can then fail at that byte on every run, where a time-out
// or a busy line could only hit it by chance.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <sys/types.h>

namespace quimbrel::testing {

class WriteGate {
 public:
  // Attaches and stops the program.
  explicit WriteGate(pid_t pid);
  // Lets the program go on, stopped or not.
  ~WriteGate();
  WriteGate(const WriteGate&) = delete;
  WriteGate& operator=(const WriteGate&) = delete;

  // Runs the program until it enters a write to `path` with `bytes`
  // already written there; `meanwhile` is called between its steps (to
  // read its output, so that no write of it blocks). Throws on time-out or
  // when the program ends first.
  void stopBeforeWriteBeyond(const std::string& path, std::size_t bytes, const std::function<void()>& meanwhile,
                             std::chrono::milliseconds limit);
  // The write it was stopped in does not happen: the program sees it fail
  // with `error`. The program stays stopped, at the end of that write.
  void refuseStoppedWrite(int error);
  // The write it was stopped in goes ahead; the program runs untraced.
  void release();

 private:
  // The next stop of the program, or throws after the deadline.
  int nextStop(const std::function<void()>& meanwhile, std::chrono::steady_clock::time_point deadline);
  bool writesTo(int fd, const std::string& path) const;

  pid_t pid_;
  bool attached_ = false;
};

}  // namespace quimbrel::testing
