#pragma once
// A host name looked up within a deadline. The system's resolver has no
// time-out of its own that the caller controls (a name server that never
// answers holds it for a minute), so the look-up runs on a thread of its
// own that is abandoned at the deadline or on a termination signal.

#include <memory>
#include <string>

#include <netdb.h>

#include "print/host_io.h"

namespace quimbrel::host {

struct AddressList {
  // Empty when the name does not resolve.
  std::shared_ptr<const addrinfo> first;
  bool timedOut = false;
  std::string failure;  // why the name did not resolve, in the resolver's words
};

// Stream-socket addresses of `host` with the numeric `port`. A requested
// termination ends the wait with QuietEnding.
AddressList lookUpStreamAddresses(const std::string& host, const std::string& port, Clock::time_point deadline);

}  // namespace quimbrel::host
