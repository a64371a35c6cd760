#pragma once
// The bound on a print server's answer. The library's own bound
// (httpSetTimeout) makes it poll the connection before every read and every
// write, and it reads an answer a field at a time: a thousand polls more a
// job, two milliseconds of a job of ten. Without it the library waits as
// long as the connection stays open, so a watch of its own shuts the
// connection down once the wait has passed, which ends the library's wait
// at once with a failure.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "print/host_io.h"

namespace quimbrel {

class AnswerWatch {
 public:
  AnswerWatch() = default;
  ~AnswerWatch();
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // From now until disarm(), `socket` is shut down at `deadline`.
  void arm(int socket, host::Clock::time_point deadline);
  // Stops watching; true when the deadline had passed and the socket was
  // shut down.
  bool disarm();

 private:
  void watch();

  std::mutex mutex_;
  std::condition_variable changed_;
  int socket_ = -1;  // -1 while nothing is watched
  host::Clock::time_point deadline_{};
  // When the watch wakes next by itself: an arm with a later deadline need
  // not wake it, so a request costs no switch to the watch's thread.
  host::Clock::time_point wakes_ = host::Clock::time_point::max();
  bool expired_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started at the first arm
};

}  // namespace quimbrel
