// One suite over every engine that holds keys: engine 0, the system provider (3) and the token
// engines (2, 5, 6) on SoftHSM2. Each engine only differs in how its key pair comes to be.

#include "libvesk/include/vesk.h"
#include "tests/libvesk_tokens/softhsm_token.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::test {
namespace {

constexpr uint32_t kSerial = 4242;
// Differs from kSerial so that engine 0's key, once imported into a token, does not meet the pair
// under test.
constexpr uint32_t kOtherSerial = 777;
const std::string kText = "payment 100.00 for account 123456\r\n";

// Token engines load a module and keep keys in a store under a serial. Engines 0 and 3 open keys
// from text, so the suite sets the two groups up differently.
bool IsToken(int engine) {
  return engine == CRYPT_ENGINE_ETOKEN || engine == CRYPT_ENGINE_EXTENDED_TOKEN || engine == CRYPT_ENGINE_ISBC_TOKEN;
}

// An error code or a zero length becomes an empty string, here and in the two helpers below, so
// callers have one thing to check.
std::string ExportPublic(const CryptKeyHandle& key) {
  std::vector<char> text(8192);
  const int written = Crypt_ExportPublicKey(text.data(), static_cast<int>(text.size()), &key, nullptr);
  return written > 0 ? std::string(text.data(), static_cast<size_t>(written)) : std::string();
}

std::string ExportSecret(const CryptKeyHandle& key) {
  std::vector<char> text(8192);
  const int written = Crypt_ExportSecretKey(text.data(), static_cast<int>(text.size()), nullptr, &key);
  return written > 0 ? std::string(text.data(), static_cast<size_t>(written)) : std::string();
}

std::string SignText(const CryptKeyHandle& key, const std::string& text) {
  std::vector<char> document(8192);
  const int written =
      Crypt_Sign(text.data(), static_cast<int>(text.size()), document.data(), static_cast<int>(document.size()), &key);
  return written > 0 ? std::string(document.data(), static_cast<size_t>(written)) : std::string();
}

int VerifyDocument(const CryptKeyHandle& key, const std::string& document) {
  return Crypt_Verify(document.data(), static_cast<int>(document.size()), nullptr, nullptr, &key);
}

class EngineSuite : public ::testing::TestWithParam<int> {
 protected:
  // The order matters for a token: its configuration and the module path go into the environment
  // before Crypt_Initialize loads the module, and the PIN and slot are set after it.
  void SetUp() override {
    engine_ = GetParam();
    if (IsToken(engine_)) {
      token_ = std::make_unique<SoftHsmToken>();
      ASSERT_TRUE(token_->ready());
      UseTestModule(engine_);
    }
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    if (IsToken(engine_)) {
      ASSERT_EQ(Crypt_Ctrl_Null(engine_, CRYPT_CTRL_STATUS), 0);
      ASSERT_TRUE(PrepareTokenEngine(engine_));
      CryptKeyHandle generatedSecret{};
      CryptKeyHandle generatedPublic{};
      ASSERT_EQ(Crypt_GenKey2(engine_, kSerial, "Suite key", &generatedSecret, &generatedPublic, 1024), CRYPT_OK);
      // The handles from generation are left aside and the pair is opened again by serial, so the
      // tests use keys found in the store.
      ASSERT_EQ(Crypt_OpenSecretKeyFromStore(engine_, kSerial, &secret_), CRYPT_OK);
      ASSERT_EQ(Crypt_OpenPublicKeyFromStore(engine_, kSerial, &public_), CRYPT_OK);
      publicText_ = ExportPublic(public_);
    } else {
      CryptKeyHandle secret0{};
      CryptKeyHandle public0{};
      // Engines 0 and 3 both get a pair made by engine 0 and carried over as key text, since the
      // system provider does not generate keys.
      ASSERT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kSerial, "Suite key", &secret0, &public0, 512), CRYPT_OK);
      publicText_ = ExportPublic(public0);
      const std::string secretText = ExportSecret(secret0);
      ASSERT_FALSE(secretText.empty());
      ASSERT_EQ(Crypt_OpenSecretKey(engine_, secretText.c_str(), -1, "", &secret_), CRYPT_OK);
      ASSERT_EQ(Crypt_OpenPublicKey(engine_, publicText_.c_str(), -1, kSerial, &public_, nullptr), CRYPT_OK);
      // The tested handles were opened from text, so the originals are no longer needed.
      Crypt_CloseKey(&secret0);
      Crypt_CloseKey(&public0);
    }
    ASSERT_FALSE(publicText_.empty());
  }

  // Keys are closed while the library is still running. The hash loops end on SHA-256, so MD5 is
  // set again for the next test. The token folder goes last, when the fixture's members are
  // destroyed.
  void TearDown() override {
    Crypt_CloseKey(&secret_);
    Crypt_CloseKey(&public_);
    Crypt_SetHashAlg(CRYPT_HASH_MD5);
    Crypt_Done();
  }

  // Opens a public key given as key text on the engine under test.
  int OpenPublicHere(const std::string& text, uint32_t serial, CryptKeyHandle& key) {
    if (!IsToken(engine_)) {
      return Crypt_OpenPublicKey(engine_, text.c_str(), -1, serial, &key, nullptr);
    }
    // A token engine takes the key into its store first and then opens it from there by serial.
    const int imported = Crypt_ImportPublicKey(engine_, text.c_str(), -1, serial, nullptr);
    if (imported != CRYPT_OK) return imported;
    return Crypt_OpenPublicKeyFromStore(engine_, serial, &key);
  }

  int engine_ = 0;
  std::unique_ptr<SoftHsmToken> token_;
  CryptKeyHandle secret_{};
  CryptKeyHandle public_{};
  std::string publicText_;  // the key pair's public half as key text
};

TEST_P(EngineSuite, SignsAndVerifiesWithBothHashes) {
  for (const int hash : {CRYPT_HASH_MD5, CRYPT_HASH_SHA256}) {
    SCOPED_TRACE(hash);
    ASSERT_EQ(Crypt_SetHashAlg(hash), CRYPT_OK);
    std::string document = SignText(secret_, kText);
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(VerifyDocument(public_, document), CRYPT_OK);
    // The signed document carries the text in the clear, so the amount can be found and turned
    // from 100.00 into 900.00. The signature stays as it was and must no longer match.
    document[document.find("100.00")] = '9';
    EXPECT_EQ(VerifyDocument(public_, document), CRYPT_ERR_BAD_SIGNATURE);
  }
}

TEST_P(EngineSuite, EncryptsAndDecrypts) {
  char hex[1024] = {};
  const int hexLength = Crypt_Encrypt("secret 42", -1, hex, sizeof hex, &public_);
  ASSERT_GT(hexLength, 0);
  char plain[256] = {};
  // The length -1 above means up to the terminator, and the result is the 9 characters of "secret
  // 42" without it.
  ASSERT_EQ(Crypt_Decrypt(hex, hexLength, plain, sizeof plain, &secret_), 9);
  EXPECT_EQ(std::string(plain, 9), "secret 42");
  // Another block does not decrypt to the same text.
  hex[hexLength / 2] = hex[hexLength / 2] == '0' ? '1' : '0';
  const int damaged = Crypt_Decrypt(hex, hexLength, plain, sizeof plain, &secret_);
  // Damaged padding normally gives an error, but a random block can parse by chance, so a
  // different text is accepted too.
  EXPECT_TRUE(damaged < 0 || std::string(plain, 9) != "secret 42");
}

TEST_P(EngineSuite, SignaturesCheckAcrossEngine0BothWays) {
  for (const int hash : {CRYPT_HASH_MD5, CRYPT_HASH_SHA256}) {
    SCOPED_TRACE(hash);
    ASSERT_EQ(Crypt_SetHashAlg(hash), CRYPT_OK);
    // This engine signs; engine 0 checks with the exported public key.
    CryptKeyHandle public0{};
    ASSERT_EQ(Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, publicText_.c_str(), -1, kSerial, &public0, nullptr),
              CRYPT_OK);
    // A failed signature gives an empty document, which does not verify, so signing needs no check
    // of its own here.
    EXPECT_EQ(VerifyDocument(public0, SignText(secret_, kText)), CRYPT_OK);
    Crypt_CloseKey(&public0);
  }
  // Engine 0 signs; this engine checks with the public key brought to it.
  CryptKeyHandle secret0{};
  CryptKeyHandle public0{};
  // A second pair of another size, 768 bits, made outside the engine under test.
  ASSERT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, kOtherSerial, "Other key", &secret0, &public0, 768), CRYPT_OK);
  CryptKeyHandle otherHere{};
  ASSERT_EQ(OpenPublicHere(ExportPublic(public0), kOtherSerial, otherHere), CRYPT_OK);
  for (const int hash : {CRYPT_HASH_MD5, CRYPT_HASH_SHA256}) {
    SCOPED_TRACE(hash);
    ASSERT_EQ(Crypt_SetHashAlg(hash), CRYPT_OK);
    EXPECT_EQ(VerifyDocument(otherHere, SignText(secret0, kText)), CRYPT_OK);
    // The same document must fail with the suite's own key. Without this, an engine that used the
    // wrong key or accepted any signature could pass the line above.
    EXPECT_EQ(VerifyDocument(public_, SignText(secret0, kText)), CRYPT_ERR_BAD_SIGNATURE);
  }
  Crypt_CloseKey(&otherHere);
  Crypt_CloseKey(&secret0);
  Crypt_CloseKey(&public0);
}

TEST_P(EngineSuite, HandleOfTheWrongKindIsRefused) {
  char output[512];
  // Signing needs the secret half and encrypting the public one. Each call gets the other, valid
  // in itself, so only its kind can be the reason for the refusal.
  EXPECT_EQ(Crypt_Sign(kText.data(), -1, output, sizeof output, &public_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(Crypt_Encrypt("x", -1, output, sizeof output, &secret_), CRYPT_ERR_KEY_UNUSABLE);
}

// googletest wants unique names without punctuation; engine 5 becomes "engine5".
std::string EngineName(const ::testing::TestParamInfo<int>& info) { return "engine" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(AllKeyEngines, EngineSuite,
                         ::testing::Values(CRYPT_ENGINE_SOFTWARE, CRYPT_ENGINE_ETOKEN, CRYPT_ENGINE_SYSTEM,
                                           CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_ENGINE_ISBC_TOKEN),
                         EngineName);

}  // namespace
}  // namespace vesk::test
