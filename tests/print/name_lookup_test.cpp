// The name look-up of a network printer, bounded by the connect wait and
// ended by a termination request.

#include <csignal>

#include <gtest/gtest.h>

#include "errors/endings.h"
#include "errors/signals.h"
#include "print/name_lookup.h"

namespace quimbrel::host {
namespace {

using namespace std::chrono_literals;

TEST(NameLookup, ALocalNameResolvesWithinTheWait) {
  const AddressList found = lookUpStreamAddresses("localhost", "9100", Clock::now() + 5s);
  ASSERT_NE(found.first, nullptr);
  EXPECT_FALSE(found.timedOut);
  EXPECT_EQ(found.first->ai_socktype, SOCK_STREAM);
}

// The resolver thread is left behind; it ends and frees its answer alone.
TEST(NameLookup, ALookUpStillRunningAtTheDeadlineIsAbandoned) {
  const AddressList found = lookUpStreamAddresses("localhost", "9100", Clock::now());
  EXPECT_TRUE(found.timedOut);
  EXPECT_EQ(found.first, nullptr);
}

TEST(NameLookup, ATerminationRequestEndsTheWait) {
  signals::install();
  std::raise(SIGTERM);
  EXPECT_THROW(lookUpStreamAddresses("localhost", "9100", Clock::now() + 5s), QuietEnding);
}

}  // namespace
}  // namespace quimbrel::host
