#pragma once
// A program run in a pseudo-terminal of a given size, its output read with
// the time each piece arrived, and the measuring helpers around it.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace quimbrel::bench {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Launch {
  std::vector<std::string> command;  // program and arguments
  std::filesystem::path directory;
  std::vector<std::string> environment;  // NAME=value, the whole environment
  int rows = 25;
  int columns = 80;
};

class PtyProgram {
 public:
  explicit PtyProgram(const Launch& launch);
  ~PtyProgram();  // kills the program if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point startTime() const { return start_; }
  Clock::time_point lastByteTime() const { return lastByte_; }

  void type(std::string_view bytes);
  // Waits up to `wait` for output and returns what came in one read (empty
  // when nothing came, or the program has gone).
  std::string readSome(std::chrono::milliseconds wait);
  // Until `count` bytes have come (fewer once `limit` has passed or the
  // program has gone).
  std::string readCount(std::size_t count, std::chrono::milliseconds limit);
  // Everything until no byte has come for `quiet` (or `limit` has passed).
  std::string readUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // True when the program ended within `limit`.
  bool waitForExit(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int master_ = -1;
  Clock::time_point start_;
  Clock::time_point lastByte_;
};

double median(std::vector<double> values);
// The median of a[i] / b[i].
double medianRatio(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace quimbrel::bench
