// The pages of the secret-bytes type as the system sees them: kept out of core dumps, and locked
// where the limit allows.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "driver/support/secret_bytes.h"
#include "tests/support/process_memory.h"

namespace halcyra::test {
namespace {

TEST(SecretBytes, StorageIsKeptOutOfCoreDumps) {
  SecretBytes secret("passphrase");
  const auto mapping = MappingOf(secret.data());
  ASSERT_TRUE(mapping);
  EXPECT_TRUE(mapping->Has("dd")) << "VmFlags of its pages lack dd";
  // The pages are the secret's own: nothing else shares them.
  EXPECT_NE(MappingOf(&secret)->start, mapping->start);
}

TEST(SecretBytes, StorageIsLockedWhereTheSystemAllows) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer makes mlock a no-op";
#endif
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
  if (limit.rlim_cur < (1u << 20)) GTEST_SKIP() << "RLIMIT_MEMLOCK below 1 MiB";
  SecretBytes secret("passphrase");
  const auto mapping = MappingOf(secret.data());
  ASSERT_TRUE(mapping);
  EXPECT_TRUE(mapping->Has("lo")) << "VmFlags of its pages lack lo";
}

}  // namespace
}  // namespace halcyra::test
