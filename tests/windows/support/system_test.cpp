/*
 * Compares the computer name, account name and session number from the support code with what
 * Windows itself answers to the same process.
 */
#include "driver/support/system_info.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "driver/support/wide_text.h"

namespace halcyra {
namespace {

TEST(WindowsSystemInfo, NamesTheMachineTheAccountAndTheSession) {
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &length));
  EXPECT_EQ(ComputerName(), Utf8FromWide(computer));

  wchar_t user[257] = {};
  // The call above replaced the length with that of the computer name, so it is set to the new
  // buffer's size.
  length = 257;
  ASSERT_TRUE(GetUserNameW(user, &length));
  EXPECT_EQ(UserName(), Utf8FromWide(user));
  EXPECT_FALSE(UserName().empty());

  DWORD session = 0;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(SessionNumber(), session);
}

}  // namespace
}  // namespace halcyra
