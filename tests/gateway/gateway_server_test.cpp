// The loopback gateway of the client's tests keeps its port to itself. Tests run side by side,
// and an emulator re-binding its port after "refuse" joined a port this server had been given
// meanwhile: some of the client's exchanges went to the emulator and failed.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/gateway/gateway_server.h"
#include "tests/support/port_sharing.h"

namespace halcyra::test {
namespace {

TEST(LoopbackServerTest, NoOtherListenerJoinsItsPort) {
  const LoopbackServer server(nullptr, nullptr);
  EXPECT_EQ(JoinListeningError(server.port()), EADDRINUSE);
}

}  // namespace
}  // namespace halcyra::test
