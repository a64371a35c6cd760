#include "print/name_lookup.h"

#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quimbrel::host {
namespace {

// Shared by the caller and the resolver thread; whoever lets go last frees
// it, so an abandoned look-up cleans up after itself when it ends.
struct Lookup {
  Lookup(std::string host, std::string port)
      : host(std::move(host)), port(std::move(port)), done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Lookup() {
    if (result != nullptr) ::freeaddrinfo(result);
  }
  const std::string host;
  const std::string port;
  FileDescriptor done;  // readable once the answer is in
  std::mutex mutex;
  addrinfo* result = nullptr;
  int failure = 0;  // the resolver's code when the name did not resolve
};

void resolve(const std::shared_ptr<Lookup>& lookup) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int failure = ::getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &found);
  {
    const std::lock_guard<std::mutex> hold(lookup->mutex);
    lookup->result = failure == 0 ? found : nullptr;
    lookup->failure = failure;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(lookup->done.get(), &one, sizeof one);
}

}  // namespace

AddressList lookUpStreamAddresses(const std::string& host, const std::string& port, Clock::time_point deadline) {
  const auto lookup = std::make_shared<Lookup>(host, port);
  if (!lookup->done) return {nullptr, false, "cannot start the name look-up"};
  startWithSignalsBlocked([lookup] { resolve(lookup); }).detach();
  if (!waitForDescriptor(lookup->done.get(), POLLIN, deadline)) return {nullptr, true, {}};
  const std::lock_guard<std::mutex> hold(lookup->mutex);
  if (lookup->result == nullptr) return {nullptr, false, ::gai_strerror(lookup->failure)};
  // The list lives as long as the look-up that holds it.
  return {std::shared_ptr<const addrinfo>(lookup, lookup->result), false, {}};
}

}  // namespace quimbrel::host
