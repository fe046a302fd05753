// Key files through the library's entry points: export, open, sign and verify.
#include "tests/libvesk_keys/key_test_support.h"

#include "libvesk/include/vesk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vesk::test {
namespace {

// Each test gets its own fixture object, so folder_ is a new, empty directory every time, while
// the generated key pairs come from Keys() and are shared by the whole process. Tests must not
// close or change the shared handles; they work on copies or on keys they opened themselves.
class KeyFiles : public ::testing::Test {
 protected:
  void SetUp() override { keys_ = &Keys(); }

  // A null certifier gives a plain envelope, a secret key gives a certified one. The string is
  // built from the returned length, not from a terminator. A failed export is recorded without
  // stopping the test, and the caller goes on with an empty string.
  std::string ExportPublic(const CryptKeyHandle& key, const CryptKeyHandle* certifier) {
    char out[2048];
    const int written = Crypt_ExportPublicKey(out, sizeof out, &key, certifier);
    EXPECT_GT(written, 0);
    return written > 0 ? std::string(out, static_cast<size_t>(written)) : "";
  }

  // Works like ExportPublic with a larger buffer. A null or empty passphrase leaves the secret
  // numbers unprotected.
  std::string ExportSecret(const CryptKeyHandle& key, const char* passphrase) {
    char out[4096];
    const int written = Crypt_ExportSecretKey(out, sizeof out, passphrase, &key);
    EXPECT_GT(written, 0);
    return written > 0 ? std::string(out, static_cast<size_t>(written)) : "";
  }

  // Passes the real text length instead of -1, so an empty string reaches the library as zero
  // bytes. Serial 0 takes the first public key found; any other value must match an envelope.
  int OpenPublic(const std::string& text, uint32_t serial, const CryptKeyHandle* certifier, CryptKeyHandle& key) {
    return Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, text.data(), static_cast<int>(text.size()), serial, &key,
                               certifier);
  }

  // The same key under another serial and name, as a second owner's key would look.
  CryptKeyHandle Renamed(const CryptKeyHandle& key, uint32_t serial, const char* name) {
    // A plain struct copy keeps whatever the original handle refers to, so both stand for the same
    // key numbers. The tests never close such a copy, because the original belongs to Keys() and
    // is still needed by later tests.
    CryptKeyHandle copy = key;
    copy.serial = serial;
    // Clears the whole field first. Writing "Long" over "Sidorov" would otherwise leave "ov"
    // behind the terminator. The new name must fit the field together with its terminator, since
    // strcpy does not check.
    std::memset(copy.name, 0, sizeof copy.name);
    std::strcpy(copy.name, name);
    return copy;
  }

  // Points into the static object behind Keys(), so it is not owned here and stays valid for every
  // test.
  const TestKeys* keys_ = nullptr;
  TempFolder folder_;
};

// A null passphrase is handed to the library as null, which keeps it apart from the empty string.
// The export has to succeed in every row; expected is the result of opening the file afterwards.
struct PassphraseCase {
  const char* exportedWith;
  const char* openedWith;
  int expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const PassphraseCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.exportedWith ? c.exportedWith : "(none)")) << " opened with "
      << ::testing::PrintToString(std::string(c.openedWith ? c.openedWith : "(none)"));
}

class SecretKeyFiles : public KeyFiles, public ::testing::WithParamInterface<PassphraseCase> {};

TEST_P(SecretKeyFiles, OpenWithTheRightPassphraseAndSign) {
  const std::string path = folder_.Path("secret.key");
  const int written = Crypt_ExportSecretKeyToFile(path.c_str(), GetParam().exportedWith, &keys_->ownerSecret);
  const std::string file = ReadBytes(path);
  // The file did not exist before, so the returned count has to be the size of the whole file.
  ASSERT_EQ(written, static_cast<int>(file.size()));
  // The 17 bytes are two line ends of 2 bytes each around the 13 characters of END SIGNATURE. The
  // last line end is added by the file export; the envelope in memory stops at the word SIGNATURE.
  EXPECT_EQ(file.substr(file.size() - 17), "\r\nEND SIGNATURE\r\n");

  CryptKeyHandle key{};
  ASSERT_EQ(Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, path.c_str(), GetParam().openedWith, &key),
            GetParam().expected);
  // Rows that expect an error have no open key to look at or close.
  if (GetParam().expected != CRYPT_OK) return;
  EXPECT_EQ(key.kind, CRYPT_KEY_SECRET);
  EXPECT_EQ(key.serial, kOwnerSerial);
  EXPECT_STREQ(key.name, "Sidorov");
  // The fields could be right while the numbers are damaged, so the opened secret key also has to
  // produce a signature that the untouched public key accepts.
  EXPECT_EQ(SignAndVerify(key, keys_->ownerPublic), CRYPT_OK);
  Crypt_CloseKey(&key);
}

// The first two rows show that a key exported with an empty or null passphrase opens with null or
// with any text. The others show that a protected key needs the exact passphrase, letter case
// included, and that null and empty count as wrong ones. Rows are named by index because test
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Passphrases, SecretKeyFiles,
                         ::testing::Values(PassphraseCase{"", nullptr, CRYPT_OK},
                                           PassphraseCase{nullptr, "anything", CRYPT_OK},
                                           PassphraseCase{"secret", "secret", CRYPT_OK},
                                           PassphraseCase{"secret", "Secret", CRYPT_ERR_PASSPHRASE},
                                           PassphraseCase{"secret", nullptr, CRYPT_ERR_PASSPHRASE},
                                           PassphraseCase{"secret", "", CRYPT_ERR_PASSPHRASE}),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST_F(KeyFiles, SecretKeyFileFailures) {
  CryptKeyHandle key{};
  const std::string missing = folder_.Path("none.key");
  // Nothing was written under this name, and that is reported apart from a file that exists but
  // yields no data.
  EXPECT_EQ(Crypt_OpenSecretKeyFromFile(0, missing.c_str(), "pw", &key), CRYPT_ERR_FILE_NOT_FOUND);
  const std::string empty = folder_.Path("empty.key");
  WriteBytes(empty, "");
  // An empty file counts as a read failure, while the empty text in the next call gets as far as
  // the search for a document type.
  EXPECT_EQ(Crypt_OpenSecretKeyFromFile(0, empty.c_str(), "pw", &key), CRYPT_ERR_FILE_READ);
  // A length of -1 tells the library to measure the text up to its terminator.
  EXPECT_EQ(Crypt_OpenSecretKey(0, "", -1, "pw", &key), CRYPT_ERR_DOC_TYPE);
  const std::string publicText = ExportPublic(keys_->ownerPublic, nullptr);
  EXPECT_EQ(Crypt_OpenSecretKey(0, publicText.c_str(), -1, "pw", &key), CRYPT_ERR_DOC_TYPE);
  // The text is the same wrong kind as in the call before, yet the answer is about the engine: its
  // readiness is checked before the document type.
  EXPECT_EQ(Crypt_OpenSecretKey(1, publicText.c_str(), -1, "pw", &key), CRYPT_ERR_ENGINE_NOT_READY);
  // The path exists but is a directory, so the failure is one of reading, not of finding.
  EXPECT_EQ(Crypt_OpenSecretKeyFromFile(0, "/", "pw", &key), CRYPT_ERR_FILE_READ);
  // Export does not create parent folders.
  EXPECT_EQ(Crypt_ExportSecretKeyToFile(folder_.Path("no/such/folder").c_str(), "pw", &keys_->ownerSecret),
            CRYPT_ERR_FILE_CREATE);
}

TEST_F(KeyFiles, BareBlocksOpenWithTheirUserId) {
  // The text section of an envelope is the bare block.
  const std::string secretText = ExportSecret(keys_->ownerSecret, "pw");
  // Skips the 7 bytes of the marker itself, five letters and a line end, so the block starts at
  // its first character.
  const size_t begin = secretText.find("BEGIN\r\n") + 7;
  // The block stops before the line end that precedes END, so neither marker nor its line ends get
  // into the text.
  const std::string block = secretText.substr(begin, secretText.find("\r\nEND\r\n") - begin);
  CryptKeyHandle secretKey{}, publicKey{};
  // No envelope header is passed here, so the name and serial checked below can only come from the
  // block itself.
  ASSERT_EQ(Crypt_OpenSecretKey2(0, block.c_str(), -1, "pw", &secretKey), CRYPT_OK);
  EXPECT_STREQ(secretKey.name, "Sidorov");
  EXPECT_EQ(secretKey.serial, kOwnerSerial);
  Crypt_CloseKey(&secretKey);
  EXPECT_EQ(Crypt_OpenSecretKey2(0, block.c_str(), -1, "wrong", &secretKey), CRYPT_ERR_PASSPHRASE);
  // Text that does not decode into packets is reported as such, before the passphrase matters.
  EXPECT_EQ(Crypt_OpenSecretKey2(0, "abcd", -1, "pw", &secretKey), CRYPT_ERR_DECODE);

  const std::string publicText = ExportPublic(keys_->ownerPublic, nullptr);
  const size_t publicBegin = publicText.find("BEGIN\r\n") + 7;
  const std::string publicBlock = publicText.substr(publicBegin, publicText.find("\r\nEND\r\n") - publicBegin);
  ASSERT_EQ(Crypt_OpenPublicKey2(0, publicBlock.c_str(), -1, &publicKey), CRYPT_OK);
  EXPECT_STREQ(publicKey.name, "Sidorov");
  EXPECT_NE(publicKey.created, 0u);
  // The first secret handle was closed above and the later opens failed, so the key has to be
  // opened again before it can sign.
  ASSERT_EQ(Crypt_OpenSecretKey2(0, block.c_str(), -1, "pw", &secretKey), CRYPT_OK);
  EXPECT_EQ(SignAndVerify(secretKey, publicKey), CRYPT_OK);
  Crypt_CloseKey(&secretKey);
  Crypt_CloseKey(&publicKey);
}

// The certified field decides whether the issuer signs the envelope on export, openedWith which
// key checks it on opening. The two are independent, so a row can ask for a check that the
// envelope cannot pass.
struct CertificationCase {
  const char* what;
  bool certified;
  int openedWith;  // 0 none, 1 issuer's public key, 2 owner's own public key
  int expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const CertificationCase& c, std::ostream* os) { *os << c.what; }

class PublicKeyFiles : public KeyFiles, public ::testing::WithParamInterface<CertificationCase> {};

TEST_P(PublicKeyFiles, OpenWithOrWithoutCertification) {
  const std::string path = folder_.Path("pubkeys.key");
  // Certifying takes the issuer's secret key, while checking below takes a public one.
  const CryptKeyHandle* certifier = GetParam().certified ? &keys_->issuerSecret : nullptr;
  ASSERT_GT(Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->ownerPublic, certifier), 0);
  const CryptKeyHandle* checker = GetParam().openedWith == 1   ? &keys_->issuerPublic
                                  : GetParam().openedWith == 2 ? &keys_->ownerPublic
                                                               : nullptr;
  CryptKeyHandle key{};
  ASSERT_EQ(Crypt_OpenPublicKeyFromFile(0, path.c_str(), kOwnerSerial, &key, checker), GetParam().expected)
      << GetParam().what;
  if (GetParam().expected != CRYPT_OK) return;
  EXPECT_STREQ(key.name, "Sidorov");
  EXPECT_NE(key.created, 0u);
  // The key was exported by the software engine, so the token mark must be absent.
  EXPECT_EQ(key.flags, 0u);
  EXPECT_EQ(SignAndVerify(keys_->ownerSecret, key), CRYPT_OK);
  Crypt_CloseKey(&key);
}

// Without a checking key the certification is not looked at, so plain and certified envelopes both
// open. With one, a plain envelope is refused just like one certified by somebody else; a missing
// certification is never waved through.
INSTANTIATE_TEST_SUITE_P(Certification, PublicKeyFiles,
                         ::testing::Values(CertificationCase{"plain, unchecked", false, 0, CRYPT_OK},
                                           CertificationCase{"certified, unchecked", true, 0, CRYPT_OK},
                                           CertificationCase{"certified, checked", true, 1, CRYPT_OK},
                                           CertificationCase{"plain, checked", false, 1, CRYPT_ERR_BAD_SIGNATURE},
                                           CertificationCase{"certified, wrong certifier", true, 2,
                                                             CRYPT_ERR_BAD_SIGNATURE}),
                         [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST_F(KeyFiles, CertifiedEnvelopeNamesItsCertifier) {
  const std::string text = ExportPublic(keys_->ownerPublic, &keys_->issuerSecret);
  // The line before BEGIN holds the certifier's name, padded with spaces, and its serial as eight
  // digits. A plain envelope keeps the line, with a blank name and zeros.
  EXPECT_NE(text.find("\r\nIssuer              00002002\r\nBEGIN\r\n"), std::string::npos);
  const std::string plain = ExportPublic(keys_->ownerPublic, nullptr);
  EXPECT_NE(plain.find("\r\n                    00000000\r\nBEGIN\r\n"), std::string::npos);
  // Changing the owner's name breaks the certification.
  std::string renamed = text;
  // The replacement has the same seven letters' length, so every other byte keeps its place and
  // the changed name is the only thing that can break the check.
  renamed.replace(renamed.find("Sidorov"), 7, "Sidorof");
  CryptKeyHandle key{};
  EXPECT_EQ(OpenPublic(renamed, kOwnerSerial, &keys_->issuerPublic, key), CRYPT_ERR_BAD_SIGNATURE);
  // The unchanged text must still open with the same checking key, which shows that the failure
  // above came from the edit.
  EXPECT_EQ(OpenPublic(text, kOwnerSerial, &keys_->issuerPublic, key), CRYPT_OK);
  Crypt_CloseKey(&key);
}

TEST_F(KeyFiles, SerialSelectsTheEnvelopeAndSecretKeysAreSkipped) {
  const CryptKeyHandle second = Renamed(keys_->ownerPublic, 3003, "Second");
  // The secret key stands first and has the owner's serial, so a search that looked at serials
  // alone would stop at the wrong envelope.
  const std::string text = ExportSecret(keys_->ownerSecret, "pw") + "\r\n" + ExportPublic(second, nullptr) + "\r\n" +
                           ExportPublic(keys_->ownerPublic, nullptr) + "\r\n";
  CryptKeyHandle key{};
  // Serial 0 asks for the first public key, which is the second envelope here.
  ASSERT_EQ(OpenPublic(text, 0, nullptr, key), CRYPT_OK);
  EXPECT_EQ(key.serial, 3003u);
  EXPECT_STREQ(key.name, "Second");
  Crypt_CloseKey(&key);
  ASSERT_EQ(OpenPublic(text, kOwnerSerial, nullptr, key), CRYPT_OK);
  EXPECT_STREQ(key.name, "Sidorov");
  Crypt_CloseKey(&key);
  EXPECT_EQ(OpenPublic(text, 4004, nullptr, key), CRYPT_ERR_KEY_NOT_FOUND);
  // Empty text is an unsuccessful search, not a format error.
  EXPECT_EQ(OpenPublic("", 0, nullptr, key), CRYPT_ERR_KEY_NOT_FOUND);
  // The secret key's serial names no public key.
  const std::string secretOnly = ExportSecret(keys_->ownerSecret, "pw");
  EXPECT_EQ(OpenPublic(secretOnly, kOwnerSerial, nullptr, key), CRYPT_ERR_KEY_NOT_FOUND);
}

TEST_F(KeyFiles, ExportToFileReplacesInPlaceOrAppends) {
  const std::string path = folder_.Path("pubkeys.key");
  const CryptKeyHandle second = Renamed(keys_->ownerPublic, 3003, "Second");
  // The file export puts a line end after each envelope, so the expected pieces carry one too.
  const std::string first = ExportPublic(keys_->ownerPublic, nullptr) + "\r\n";
  const std::string other = ExportPublic(second, nullptr) + "\r\n";
  WriteBytes(path, first + other);

  // Same serial: the first envelope is rewritten where it stood, now certified.
  const int rewritten = Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->ownerPublic, &keys_->issuerSecret);
  std::string file = ReadBytes(path);
  // When an envelope is replaced, the returned count here covers the whole file, including the
  // untouched second envelope. The append further down returns only the bytes it added.
  EXPECT_EQ(rewritten, static_cast<int>(file.size()));
  // Stops the test before the subtraction below can wrap around on a file that came out too short.
  ASSERT_GT(file.size(), other.size());
  EXPECT_EQ(file.substr(file.size() - other.size()), other);
  CryptKeyHandle key{};
  // Serial 0 proves that the owner's envelope is still in front. The issuer's key proves that it
  // was rewritten, as the plain one would have failed this check.
  ASSERT_EQ(OpenPublic(file, 0, &keys_->issuerPublic, key), CRYPT_OK);
  EXPECT_EQ(key.serial, kOwnerSerial);
  Crypt_CloseKey(&key);

  // A new serial goes to the end.
  const std::string before = file;
  const CryptKeyHandle third = Renamed(keys_->ownerPublic, 5005, "Third");
  const int appended = Crypt_ExportPublicKeyToFile(path.c_str(), &third, nullptr);
  file = ReadBytes(path);
  // An append counts the new envelope and its line end, not the bytes already there.
  EXPECT_EQ(appended, static_cast<int>(file.size() - before.size()));
  EXPECT_EQ(file.substr(0, before.size()), before);
  EXPECT_EQ(file.substr(before.size()), ExportPublic(third, nullptr) + "\r\n");
}

TEST_F(KeyFiles, ExportToFileKeepsBytesBeyondThePartItReads) {
  const std::string path = folder_.Path("pubkeys.key");
  const std::string first = ExportPublic(keys_->ownerPublic, nullptr) + "\r\n";
  // The filler holds no envelope, so it can be checked by comparing bytes. Certifying changes the
  // envelope in front of it, and the tail has to follow the new end without loss.
  const std::string tail(9000, 'T');
  WriteBytes(path, first + tail);
  ASSERT_GT(Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->ownerPublic, &keys_->issuerSecret), 0);
  std::string file = ReadBytes(path);
  ASSERT_GT(file.size(), tail.size());
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  CryptKeyHandle key{};
  ASSERT_EQ(OpenPublic(file, kOwnerSerial, &keys_->issuerPublic, key), CRYPT_OK);
  Crypt_CloseKey(&key);

  // Appending to a file longer than the part read keeps all of it in front.
  const std::string before = file;
  const CryptKeyHandle other = Renamed(keys_->ownerPublic, 3003, "Second");
  ASSERT_GT(Crypt_ExportPublicKeyToFile(path.c_str(), &other, nullptr), 0);
  file = ReadBytes(path);
  // Everything from the earlier file must come first and unchanged, filler included; a new
  // envelope placed after only the part read would break this.
  EXPECT_EQ(file.substr(0, before.size()), before);
}

TEST_F(KeyFiles, FailedExportLeavesTheFileAlone) {
  const std::string path = folder_.Path("pubkeys.key");
  const std::string original = ExportPublic(keys_->ownerPublic, nullptr) + "\r\n";
  WriteBytes(path, original);
  // This handle has a valid engine, kind and serial but no key behind it. Its serial matches the
  // envelope in the file, so the failing export is one that would have replaced that envelope.
  CryptKeyHandle empty{};
  empty.engine = CRYPT_ENGINE_SOFTWARE;
  empty.kind = CRYPT_KEY_PUBLIC;
  empty.serial = kOwnerSerial;
  EXPECT_EQ(Crypt_ExportPublicKeyToFile(path.c_str(), &empty, nullptr), CRYPT_ERR_KEY_UNUSABLE);
  CryptKeyHandle badCertifier = keys_->issuerSecret;
  // No engine has this number, so the failure comes from the certifier while the key to export is
  // fine.
  badCertifier.engine = 9;
  EXPECT_EQ(Crypt_ExportPublicKeyToFile(path.c_str(), &keys_->ownerPublic, &badCertifier), CRYPT_ERR_ENGINE_TYPE);
  // One comparison covers both failed exports: the file must not have been emptied or partly
  // written.
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Crypt_ExportPublicKeyToFile(folder_.Path("no/such/folder").c_str(), &keys_->ownerPublic, nullptr),
            CRYPT_ERR_FILE_CREATE);
}

TEST_F(KeyFiles, NineDigitSerialsCannotBeReadBack) {
  const CryptKeyHandle longPublic = Renamed(keys_->ownerPublic, 123456789, "Long");
  CryptKeyHandle key{};
  // The export itself succeeds with nine digits, but the envelope is not recognised on reading,
  // even though serial 0 would accept any key.
  EXPECT_EQ(OpenPublic(ExportPublic(longPublic, nullptr), 0, nullptr, key), CRYPT_ERR_KEY_NOT_FOUND);
  const CryptKeyHandle longSecret = Renamed(keys_->ownerSecret, 123456789, "Long");
  const std::string secretText = ExportSecret(longSecret, "pw");
  // The secret key path reports the same overlong serial as a format error, because it does not
  // search through envelopes for a match.
  EXPECT_EQ(Crypt_OpenSecretKey(0, secretText.c_str(), -1, "pw", &key), CRYPT_ERR_FORMAT);
  // Eight digits still work.
  const CryptKeyHandle widest = Renamed(keys_->ownerPublic, 99999999, "Wide");
  // 99999999 is the largest serial that fits eight digits.
  ASSERT_EQ(OpenPublic(ExportPublic(widest, nullptr), 99999999, nullptr, key), CRYPT_OK);
  Crypt_CloseKey(&key);
}

TEST_F(KeyFiles, StoreCallsAnswerWhatTheEngineAnswers) {
  CryptKeyHandle key{};
  // The software engine answers without any key having been stored: the handle just carries the
  // serial and kind asked for.
  ASSERT_EQ(Crypt_OpenSecretKeyFromStore(CRYPT_ENGINE_SOFTWARE, 77, &key), CRYPT_OK);
  EXPECT_EQ(key.serial, 77u);
  EXPECT_EQ(key.kind, CRYPT_KEY_SECRET);
  EXPECT_EQ(Crypt_CloseKey(&key), CRYPT_OK);
  ASSERT_EQ(Crypt_OpenPublicKeyFromStore(CRYPT_ENGINE_SOFTWARE, 78, &key), CRYPT_OK);
  EXPECT_EQ(key.kind, CRYPT_KEY_PUBLIC);
  EXPECT_EQ(Crypt_CloseKey(&key), CRYPT_OK);
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(CRYPT_ENGINE_ETOKEN, 78, &key), CRYPT_ERR_ENGINE_NOT_READY);
  // Engine 4 is a known number that is not ready, while -1 is outside the table and gets a
  // different error.
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(4, 78, &key), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(-1, 78, &key), CRYPT_ERR_ENGINE_TYPE);
}

TEST_F(KeyFiles, ImportsGoToTheEngine) {
  const std::string publicText = ExportPublic(keys_->ownerPublic, nullptr);
  const std::string secretText = ExportSecret(keys_->ownerSecret, "pw");
  // Both texts are valid and the passphrase is right, so the refusal is the engine's own answer.
  EXPECT_EQ(Crypt_ImportSecretKey(CRYPT_ENGINE_SOFTWARE, secretText.c_str(), -1, "pw"), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_ImportPublicKey(CRYPT_ENGINE_SOFTWARE, publicText.c_str(), -1, 0, nullptr), CRYPT_ERR_UNSUPPORTED);
  // The token row reads the key, then answers for itself.
  EXPECT_EQ(Crypt_ImportPublicKey(CRYPT_ENGINE_ETOKEN, publicText.c_str(), -1, 0, nullptr), CRYPT_ERR_ENGINE_NOT_READY);
  // No envelope has serial 999, and the search fails before the engine is asked to take a key.
  EXPECT_EQ(Crypt_ImportPublicKey(CRYPT_ENGINE_ETOKEN, publicText.c_str(), -1, 999, nullptr), CRYPT_ERR_KEY_NOT_FOUND);
  EXPECT_EQ(Crypt_ImportPublicKeyFromFile(CRYPT_ENGINE_ETOKEN, folder_.Path("none").c_str(), 0, nullptr),
            CRYPT_ERR_FILE_NOT_FOUND);
}

TEST_F(KeyFiles, ExportedPairRoundTripsThroughFiles) {
  const std::string secretPath = folder_.Path("secret.key");
  const std::string publicPath = folder_.Path("pubkeys.key");
  ASSERT_GT(Crypt_ExportSecretKeyToFile(secretPath.c_str(), "pw", &keys_->ownerSecret), 0);
  ASSERT_GT(Crypt_ExportPublicKeyToFile(publicPath.c_str(), &keys_->issuerPublic, nullptr), 0);
  // The owner's serial differs from the issuer's, so this export appends and the file then holds
  // both keys.
  ASSERT_GT(Crypt_ExportPublicKeyToFile(publicPath.c_str(), &keys_->ownerPublic, &keys_->issuerSecret), 0);
  CryptKeyHandle issuer{}, secretKey{}, publicKey{};
  ASSERT_EQ(Crypt_OpenPublicKeyFromFile(0, publicPath.c_str(), kIssuerSerial, &issuer, nullptr), CRYPT_OK);
  // The issuer's key just read from the same file checks the owner's envelope, so this open
  // depends on the one before it.
  ASSERT_EQ(Crypt_OpenPublicKeyFromFile(0, publicPath.c_str(), kOwnerSerial, &publicKey, &issuer), CRYPT_OK);
  ASSERT_EQ(Crypt_OpenSecretKeyFromFile(0, secretPath.c_str(), "pw", &secretKey), CRYPT_OK);
  EXPECT_EQ(SignAndVerify(secretKey, publicKey), CRYPT_OK);
  EXPECT_EQ(Crypt_GetKeyBits(&secretKey), 512);
  for (CryptKeyHandle* key : {&issuer, &secretKey, &publicKey}) Crypt_CloseKey(key);
}

}  // namespace
}  // namespace vesk::test
