#include "driver/support/system_info.h"

#include <gtest/gtest.h>

#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

TEST(SystemInfo, NamesTheMachineAndTheAccount) {
  const test::SystemNames system = test::ProcessSystemNames();
  ASSERT_FALSE(system.computer.empty());
  EXPECT_EQ(ComputerName(), system.computer);
  EXPECT_FALSE(UserName().empty());
  EXPECT_EQ(UserName(), system.user);
}

// On Linux the audit session of the login, 9999 outside any; on Windows the process's session.
TEST(SystemInfo, SessionIsTheLoginSessionOr9999) { EXPECT_EQ(SessionNumber(), test::ProcessSystemNames().session); }

}  // namespace
}  // namespace halcyra
