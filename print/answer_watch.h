#pragma once
// The bound on a print server's answer. The library's own bound
// (httpSetTimeout) makes it poll the connection before every read and every
// write, and it reads an answer a field at a time: a thousand polls more a
// job, two milliseconds of a job of ten. Without it the library waits as
// long as the connection stays open, and sends a request again for as long
// as a server answers it with a redirect, so a watch of its own cuts the
// call off once the wait has passed (signals::cutOffLibraryCall: the
// connection shut down, no new one to be had), which ends the library's
// call at once with a failure.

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
  // Stops watching; true when the deadline had passed and the call was
  // cut off (signals::libraryCallEnded then gives the descriptors back).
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
