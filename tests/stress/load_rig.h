#pragma once
// The real program run headless for a long session: no controlling
// terminal, keys fed through a pipe at the test's pace, the printer a
// pseudo-terminal whose every byte the test reads, and every open of it
// counted.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quimbrel::stress {

struct ExitStatus {
  bool exited = false;  // by exit(), not by a signal
  int code = -1;
};

class LoadRig {
 public:
  // Starts `program` in `directory` in a session of its own, standard
  // output and error to `outputFile`, LPT1 naming the printer line.
  LoadRig(const std::filesystem::path& program, const std::filesystem::path& directory,
          const std::filesystem::path& outputFile);
  ~LoadRig();  // kills the program if it still runs
  LoadRig(const LoadRig&) = delete;
  LoadRig& operator=(const LoadRig&) = delete;

  pid_t pid() const { return pid_; }

  // Queued for the program's standard input; written as the pipe takes it.
  void feed(std::string_view keys);
  // The input ends once everything fed has been written.
  void endInput();

  // Moves input and printer bytes until `done` holds; false when `limit`
  // passed first.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Until the program has ended and the printer line has been read dry.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds limit);

  const std::string& printerBytes() const { return printerBytes_; }
  // Opens and closes of the printer line by the program.
  int printerOpens() const { return printerOpens_; }
  int printerCloses() const { return printerCloses_; }

 private:
  void openPrinterLine();
  void start(const std::filesystem::path& program, const std::filesystem::path& directory,
             const std::filesystem::path& outputFile);
  void pump(int waitMilliseconds);
  void writeInput();
  void readPrinter();
  void countPrinterEvents();
  bool reap();

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  int printerMaster_ = -1;
  int printerSlave_ = -1;  // held open so that the line never hangs up
  std::string printerPath_;
  int printerWatch_ = -1;  // inotify
  int inputPipe_ = -1;
  std::string pendingInput_;
  bool inputEnding_ = false;
  std::string printerBytes_;
  int printerOpens_ = 0;
  int printerCloses_ = 0;
};

}  // namespace quimbrel::stress
