#include "print/answer_watch.h"

#include "errors/signals.h"

namespace quimbrel {

AnswerWatch::~AnswerWatch() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void AnswerWatch::arm(int socket, host::Clock::time_point deadline) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    socket_ = socket;
    deadline_ = deadline;
    expired_ = false;
    wake = deadline < wakes_;
  }
  if (!thread_.joinable()) {
    thread_ = host::startWithSignalsBlocked([this] { watch(); });
  } else if (wake) {
    changed_.notify_one();
  }
}

bool AnswerWatch::disarm() {
  const std::lock_guard<std::mutex> hold(mutex_);
  socket_ = -1;
  return expired_;
}

// The cut-off happens under the lock, so once disarm() has returned the
// connection is left alone.
void AnswerWatch::watch() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (!stopping_) {
    if (socket_ >= 0 && host::Clock::now() >= deadline_) {
      signals::cutOffLibraryCall(socket_);
      socket_ = -1;
      expired_ = true;
    }
    wakes_ = socket_ >= 0 ? deadline_ : host::Clock::time_point::max();
    if (socket_ >= 0) {
      changed_.wait_until(hold, wakes_);
    } else {
      changed_.wait(hold);
    }
  }
}

}  // namespace quimbrel
