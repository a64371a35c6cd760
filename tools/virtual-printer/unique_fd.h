/*
 * Hands a descriptor from owner to owner by move alone; a negative value, such as a failed open
 * returns, means there is nothing to close.
 */
#pragma once
// One owned file descriptor, closed once.

#include <utility>

#include <unistd.h>

namespace quimbrel::virtual_printer {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // The swap leaves the old descriptor in `other`, whose destructor closes it later; moving an
  // object onto itself changes nothing.
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace quimbrel::virtual_printer
