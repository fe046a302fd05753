// The key files are opened once and kept while the device is on: a reply costs no new read of
// either file, and a file replaced between replies is noticed and read again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "driver/signing/vesk_entry_points.h"
#include "tests/gateway/gateway_fixture.h"
#include "tests/gateway/gateway_keys.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

// Counts the library's key-file opens by passing them through the process's entry-point table.
class KeyOpenCounter {
 public:
  KeyOpenCounter() {
    real_ = Vesk();
    VeskEntryPoints counting = real_;
    counting.Crypt_OpenSecretKeyFromFile = [](int engine, const char* path, const char* passphrase,
                                              CryptKeyHandle* key) {
      ++secret_opens;
      return real_.Crypt_OpenSecretKeyFromFile(engine, path, passphrase, key);
    };
    counting.Crypt_OpenPublicKeyFromFile = [](int engine, const char* path, uint32_t serial, CryptKeyHandle* key,
                                              const CryptKeyHandle* certifier) {
      ++public_opens;
      return real_.Crypt_OpenPublicKeyFromFile(engine, path, serial, key, certifier);
    };
    secret_opens = public_opens = 0;
    PublishVeskEntryPoints(counting);
  }
  ~KeyOpenCounter() { PublishVeskEntryPoints(real_); }

  static inline int secret_opens = 0;
  static inline int public_opens = 0;

 private:
  static inline VeskEntryPoints real_{};
};

// Puts a new file in place of the old one, as a key import does: written beside it, renamed over.
void ReplaceFile(const std::string& path, const std::function<void(const std::string&)>& write) {
  const std::string beside = path + ".new";
  write(beside);
  std::filesystem::rename(beside, path);
}

void CopyOf(const std::string& path, const std::string& to) { std::filesystem::copy_file(path, to); }

void PointPublicKey(const std::string& to) {
  ASSERT_GT(Crypt_ExportPublicKeyToFile(to.c_str(), &Keys().pointPublic, nullptr), 0);
}

struct KeyFileCase {
  const char* name;
  const char* file;  // replaced between replies; null: none
  std::function<void(const std::string& old, const std::string& to)> replacement;
  int secret_opens;
  int public_opens;
  bool reply_verified;
  friend void PrintTo(const KeyFileCase& c, std::ostream* out) { *out << c.name; }
};

class KeyFilesTest : public GatewayTest, public ::testing::WithParamInterface<KeyFileCase> {};

TEST_P(KeyFilesTest, AreReadAgainOnlyWhenReplaced) {
  const KeyFileCase& c = GetParam();
  EnableDevice();
  KeyOpenCounter counter;
  ASSERT_TRUE(device->RequestPointInfo()) << device->LastResultDescription();
  EXPECT_EQ(KeyOpenCounter::secret_opens, 0);
  EXPECT_EQ(KeyOpenCounter::public_opens, 0);
  if (c.file != nullptr) {
    const std::string path = DataFolder() + c.file;
    ReplaceFile(path, [&](const std::string& to) { c.replacement(path, to); });
  }
  EXPECT_EQ(device->RequestPointInfo(), c.reply_verified) << device->LastResultDescription();
  EXPECT_EQ(KeyOpenCounter::secret_opens, c.secret_opens);
  EXPECT_EQ(KeyOpenCounter::public_opens, c.public_opens);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, KeyFilesTest,
    ::testing::Values(KeyFileCase{"NothingReplaced", nullptr, {}, 0, 0, true},
                      KeyFileCase{"PublicKeysReplacedBySameBytes", "pubkeys.key", CopyOf, 0, 1, true},
                      KeyFileCase{"PublicKeysReplacedByAnotherKey", "pubkeys.key",
                                  [](const std::string&, const std::string& to) { PointPublicKey(to); }, 0, 1, false},
                      KeyFileCase{"SecretKeyReplacedBySameBytes", "secret.key", CopyOf, 1, 0, true}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::test
