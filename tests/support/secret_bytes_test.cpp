// The secret-bytes type: every byte it held is zero by the time its storage goes back, however
// the storage goes. (Its pages' flags: secret_pages_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/support/secret_bytes.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

TEST(SecretBytes, HoldsTheBytesZeroTerminated) {
  // The length is given because the text holds a zero byte; without it the string would end after
  // "pa".
  const std::string bytes("pa\0ss\x98\xFF", 7);
  SecretBytes secret(bytes);
  EXPECT_EQ(secret.view(), bytes);
  EXPECT_EQ(secret.size(), 7u);
  EXPECT_EQ(secret.c_str()[7], '\0');
  const SecretBytes copy = secret.Copy();
  EXPECT_EQ(copy, secret);
  // A copy has storage of its own, so wiping one leaves the other intact.
  EXPECT_NE(copy.data(), secret.data());
  SecretBytes moved = std::move(secret);
  EXPECT_EQ(moved.view(), bytes);
  EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_STREQ(SecretBytes().c_str(), "");
}

// What the release observer saw: each storage given back, and whether it was all zero.
struct Releases {
  // Static because the observer is a plain function without an object to keep its findings in. The
  // list is shared, so only one Releases should be alive at a time.
  static std::vector<bool>& Seen() {
    static std::vector<bool> seen;
    return seen;
  }
  static void Observe(const void* pages, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(pages);
    bool zero = true;
    // A single byte other than zero anywhere in the storage makes the whole entry false.
    for (std::size_t i = 0; i < size; ++i) zero = zero && bytes[i] == 0;
    Seen().push_back(zero);
  }
  Releases() {
    Seen().clear();
    SetSecretReleaseObserver(&Observe);
  }
  // Uninstalls the observer, so that releases in later tests are not recorded.
  ~Releases() { SetSecretReleaseObserver(nullptr); }
};

struct ReleaseCase {
  const char* name;
  std::function<void()> run;
  std::size_t releases;  // at least (growth depends on the library)
};

// Lets the test framework print a case by its name.
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class SecretRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SecretRelease, EveryByteIsZeroWhenTheStorageGoesBack) {
  Releases releases;
  GetParam().run();
  // Without this minimum the loop below would pass with nothing recorded.
  ASSERT_GE(Releases::Seen().size(), GetParam().releases);
  for (const bool zero : Releases::Seen()) EXPECT_TRUE(zero);
}

INSTANTIATE_TEST_SUITE_P(SecretBytes, SecretRelease,
                         ::testing::Values(ReleaseCase{"Destroyed", [] { SecretBytes secret("passphrase"); }, 1},
                                           ReleaseCase{"Reassigned",
                                                       [] {
                                                         SecretBytes secret("short");
                                                         // The first storage goes back when the long text
                                                         // replaces it, the second at scope end: two
                                                         // releases.
                                                         secret.Assign(std::string(10000, 'x'));
                                                       },
                                                       2},
                                           ReleaseCase{"GrownByteByByte",
                                                       [] {
                                                         SecretBytes secret;
                                                         // At least two growths give back outgrown storage,
                                                         // and scope end gives back the last.
                                                         for (int i = 0; i < 5000; ++i) secret.Append('s');
                                                       },
                                                       3},
                                           ReleaseCase{"MovedOnto",
                                                       [] {
                                                         SecretBytes target("old secret");
                                                         // Both storages have to go back, the one holding the
                                                         // old secret and the one holding the new, whichever
                                                         // object holds them by then.
                                                         target = SecretBytes("new secret");
                                                       },
                                                       2}),
                         halcyra::test::ByCaseName());

TEST(SecretBytes, TruncateWipesWhatItDrops) {
  SecretBytes secret("passphrase\r");
  // Taken before the cut, to read the bytes beyond the new length afterwards. The text has 11
  // characters and a terminator, so indexes 4 to 11 cover all that was dropped.
  const char* storage = secret.data();
  secret.Truncate(4);
  EXPECT_EQ(secret.view(), "pass");
  EXPECT_EQ(secret.c_str()[4], '\0');
  for (std::size_t i = 4; i < 12; ++i) EXPECT_EQ(storage[i], '\0') << i;
  secret.Truncate(10);  // longer than held: nothing changes
  EXPECT_EQ(secret.view(), "pass");
}

TEST(SecretBytes, ClearWipesTheBytesAndKeepsTheStorage) {
  // Declared before the secret and so destroyed after it: the observer is in place for the
  // secret's whole life.
  Releases releases;
  SecretBytes secret("passphrase");
  const char* storage = secret.data();
  secret.Clear();
  EXPECT_TRUE(secret.empty());
  // No release so far means that Clear kept the storage, so the pointer taken above may still be
  // read.
  EXPECT_TRUE(Releases::Seen().empty());
  // Still our pages: the bytes that were there read back as zero.
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(storage[i], '\0') << i;
}

}  // namespace
}  // namespace halcyra::test
