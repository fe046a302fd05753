/*
 * Compares the reported names and session with what the system itself says.
 */
#include "driver/support/system_info.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

namespace halcyra {
namespace {

TEST(SystemInfo, NamesTheMachineAndTheAccount) {
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(ComputerName(), names.nodename);
  const passwd* account = ::getpwuid(::geteuid());
  // An account without a passwd entry is named by its number.
  EXPECT_EQ(UserName(), account ? std::string(account->pw_name) : std::to_string(::geteuid()));
}

TEST(SystemInfo, SessionIsTheLoginSessionOr9999) {
  uint64_t audit = 0xFFFFFFFF;
  // An unset session reads 4294967295, and an unreadable file leaves that same starting value, so
  // both expect 9999.
  std::ifstream("/proc/self/sessionid") >> audit;
  EXPECT_EQ(SessionNumber(), audit >= 0xFFFFFFFF ? 9999u : audit);
}

}  // namespace
}  // namespace halcyra
