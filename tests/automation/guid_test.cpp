#include "platform/automation/guid.h"

#include <gtest/gtest.h>

#include <regex>

namespace automation {
namespace {

TEST(Guid, RegistryTextFormRoundTrips) {
  EXPECT_EQ(IID_IDispatch.ToString(), "{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(Guid::Parse("{00020400-0000-0000-c000-000000000046}"), IID_IDispatch);
  // The last entry has the right total length but misplaced hyphens, so a length check alone would
  // not reject it.
  for (const char* bad : {"", "00020400-0000-0000-C000-000000000046", "{00020400-0000-0000-C000-00000000004G}",
                          "{000204000-000-0000-C000-000000000046}"}) {
    EXPECT_FALSE(Guid::Parse(bad)) << bad;
  }
}

TEST(Guid, GeneratedIdentifiersAreFreshVersion4) {
  const Guid a = Guid::Generate();
  const Guid b = Guid::Generate();
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(
      a.ToString(), std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")));
  EXPECT_EQ(Guid::Parse(a.ToString()), a);
}

}  // namespace
}  // namespace automation
