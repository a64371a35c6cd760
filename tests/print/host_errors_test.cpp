// The host's refusals as the printer's faults, and the words the user gets.

#include "print/host_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "errors/fatal_error.h"

namespace quimbrel {
namespace {

using host::HostCall;

struct ErrnoCase {
  HostCall call;
  int error;
  std::uint8_t code;
  std::string line;  // for the printer /dev/lp0
};

// Whatever refuses the open leaves the printer unavailable (68), the
// everyday case of a user outside the lp group included; write protection
// and a refused write are "Permission denied" (70).
TEST(HostErrors, TheOpenTheConnectionAndTheWrite) {
  const std::string setLpt1 = " (set LPT1 to your printer, see quimbrel(1))";
  const std::vector<ErrnoCase> cases = {
      {HostCall::Open, EACCES, 68, "quimbrel: printer /dev/lp0: permission denied: is your user in the lp group?"},
      {HostCall::Open, EPERM, 68, "quimbrel: printer /dev/lp0: operation not permitted: is your user in the lp group?"},
      {HostCall::Open, EBUSY, 68, "quimbrel: printer /dev/lp0: device or resource busy"},
      {HostCall::Open, EROFS, 68, "quimbrel: printer /dev/lp0: read-only file system"},
      {HostCall::Open, ENOENT, 68, "quimbrel: printer /dev/lp0: no such file or directory" + setLpt1},
      {HostCall::Open, ENODEV, 68, "quimbrel: printer /dev/lp0: no such device" + setLpt1},
      {HostCall::Open, ENXIO, 68, "quimbrel: printer /dev/lp0: no such device or address" + setLpt1},
      {HostCall::Open, EIO, 68, "quimbrel: printer /dev/lp0: input/output error"},
      {HostCall::Open, ETIMEDOUT, 24,
       "quimbrel: printer /dev/lp0 did not take a byte in time: is it switched on and on line?"},
      {HostCall::Connect, ECONNREFUSED, 68, "quimbrel: printer /dev/lp0: connection refused"},
      {HostCall::Connect, EACCES, 68, "quimbrel: printer /dev/lp0: permission denied"},
      {HostCall::Connect, ENETUNREACH, 68, "quimbrel: printer /dev/lp0: network is unreachable"},
      {HostCall::Connect, ETIMEDOUT, 24,
       "quimbrel: printer /dev/lp0 did not take a byte in time: is it switched on and on line?"},
      {HostCall::Write, EROFS, 70, "quimbrel: printer /dev/lp0: read-only file system"},
      {HostCall::Write, EACCES, 70, "quimbrel: printer /dev/lp0: permission denied"},
      {HostCall::Write, EPERM, 70, "quimbrel: printer /dev/lp0: operation not permitted"},
      {HostCall::Write, ENOSPC, 27, "quimbrel: printer /dev/lp0 is out of paper"},
      {HostCall::Write, ENODEV, 68, "quimbrel: printer /dev/lp0: no such device"},
      {HostCall::Write, EBADF, 68, "quimbrel: printer /dev/lp0: bad file descriptor"},
      {HostCall::Write, ETIMEDOUT, 24,
       "quimbrel: printer /dev/lp0 did not take a byte in time: is it switched on and on line?"},
      {HostCall::Write, EPIPE, 57, "quimbrel: printer /dev/lp0: broken pipe"},
      {HostCall::Write, ECONNRESET, 57, "quimbrel: printer /dev/lp0: connection reset by peer"},
      {HostCall::Write, EIO, 57, "quimbrel: printer /dev/lp0: input/output error"},
      {HostCall::Write, EFBIG, 57, "quimbrel: printer /dev/lp0: file too large"},
  };
  for (const ErrnoCase& c : cases) {
    const int code = errorCodeFor(host::faultForErrno(c.call, c.error));
    EXPECT_EQ(code, c.code) << "errno " << c.error << " at call " << static_cast<int>(c.call);
    const FatalError error(c.code, Step::SendSpacing, host::causeForErrno(c.call, c.error, "/dev/lp0"));
    EXPECT_EQ(causeLine(error), c.line);
  }
}

}  // namespace
}  // namespace quimbrel
