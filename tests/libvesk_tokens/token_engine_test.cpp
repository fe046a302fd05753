// Token engine details on SoftHSM2: module loading and its status words, PINs, slots, key
// listing, data objects, engine 5's vendor functions, and the system provider against engine 0.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/engine/token_engines.h"
#include "tests/libvesk_tokens/softhsm_token.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <p11-kit/pkcs11.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::test {
namespace {

constexpr int kEToken = CRYPT_ENGINE_ETOKEN;

// SetUp only prepares the environment, and a test calls Start when it wants the library running.
// That leaves room to change the module path first. TearDown stops the library before the token_
// member removes the token's folder.
class TokenEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(token_.ready());
    UseTestModule(kEToken);
  }
  void Start(int engine = kEToken) {
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    ASSERT_EQ(Crypt_Ctrl_Null(engine, CRYPT_CTRL_STATUS), 0);
    ASSERT_TRUE(PrepareTokenEngine(engine));
  }
  void TearDown() override { Crypt_Done(); }

  // The new handles are dropped; tests reach the pair afterwards by its serial, as a later program
  // run would.
  int Generate(uint32_t serial, int bits = 1024, int engine = kEToken) {
    CryptKeyHandle secretKey{};
    CryptKeyHandle publicKey{};
    return Crypt_GenKey2(engine, serial, "Token key", &secretKey, &publicKey, bits);
  }
  // The control call takes plain integers, so the array goes in as an address with its capacity
  // beside it. The result is the number of entries filled.
  int List(int code, CryptKeyHandle* entries, int capacity) {
    return Crypt_Ctrl_Args(kEToken, code, reinterpret_cast<intptr_t>(entries), capacity, 0);
  }

  // googletest builds a new fixture for each test, so each starts with an empty token and serials
  // cannot clash between tests.
  SoftHsmToken token_;
};

TEST(TokenModule, MissingOrBrokenModuleLeavesTheRowPresentButNotReady) {
  // Each path fails one step later than the one before. The first file does not exist (1), libm
  // loads but has no PKCS#11 entry point (2), and the forwarding module returns a list that is
  // incomplete (3).
  struct Case {
    const char* path;
    int status;
  } cases[] = {{"/nonexistent/libnothing.so", 1}, {"libm.so.6", 2}, {VESK_TEST_FORWARD_MODULE, 3}};
  // The forwarding module hands out a function list with a gap.
  setenv("VESK_TEST_FORWARD_LIST", "gap", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The path is read when the library starts, so each case runs its own Crypt_Initialize and
    // Crypt_Done.
    setenv(kETokenModuleVariable, c.path, 1);
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_PRESENT), 1);
    EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_STATUS), c.status);
    // No key can be opened without a module, so the handle is filled in by hand. Its kind is right
    // for signing, which leaves the engine's state as the reason for the refusal.
    CryptKeyHandle key{};
    key.engine = kEToken;
    key.kind = CRYPT_KEY_SECRET;
    key.serial = 5;
    char output[512];
    EXPECT_EQ(Crypt_Sign("abc", 3, output, sizeof output, &key), CRYPT_ERR_ENGINE_NOT_READY);
    EXPECT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 5, &key), CRYPT_ERR_ENGINE_NOT_READY);
    EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_SLOT_COUNT), CRYPT_ERR_ENGINE_NOT_READY);
    // Codes 2, 3 and 6 work without a module; engine 6 answers nothing without one.
    EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_SET_PIN, "1111"), CRYPT_OK);
    // With no module there is no slot list to check against, so an index is stored as given and
    // only a negative one is refused.
    EXPECT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_SELECT_SLOT, 1), CRYPT_OK);
    EXPECT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_SELECT_SLOT, -1), CRYPT_ERR_ARGS);
    EXPECT_EQ(Crypt_Ctrl_String(CRYPT_ENGINE_ISBC_TOKEN, CRYPT_CTRL_SET_PIN, "1111"), CRYPT_ERR_ENGINE_NOT_READY);
    EXPECT_EQ(Crypt_Done(), CRYPT_OK);
  }
}

TEST_F(TokenEngine, ControlCodeThreeSwapsTheModule) {
  // Replaces the working path from SetUp, so the library starts with status 1 and the later change
  // can only come from the control code.
  setenv(kETokenModuleVariable, "/nonexistent/libnothing.so", 1);
  ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
  EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_STATUS), 1);
  // An empty or null path is an argument error and not a request to fall back to some default
  // module.
  EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_LOAD_MODULE, ""), CRYPT_ERR_ARGS);
  EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_LOAD_MODULE, nullptr), CRYPT_ERR_ARGS);
  EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_LOAD_MODULE, VESK_TEST_SOFTHSM_MODULE), CRYPT_OK);
  EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_STATUS), 0);
  ASSERT_TRUE(PrepareTokenEngine(kEToken));
  // Generating a key shows that calls now go through the new module, beyond the status word having
  // changed.
  EXPECT_EQ(Generate(31), CRYPT_OK);
}

TEST_F(TokenEngine, PinsAndSlots) {
  Start();
  ASSERT_EQ(Generate(10), CRYPT_OK);
  CryptKeyHandle key{};
  // Setting a PIN only stores it. A wrong one is accepted here and refused at the first operation
  // that has to log in.
  ASSERT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_SET_PIN, "9999"), CRYPT_OK);
  EXPECT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 10, &key), CRYPT_ERR_PASSPHRASE);
  // Public keys are read without a login, so the wrong PIN does not get in the way.
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 10, &key), CRYPT_OK);
  EXPECT_STREQ(key.name, "Token key");
  // The refused login above has raised neither the last-try flag nor the locked flag.
  EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_PIN_LAST_TRY), 0);
  EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_PIN_LOCKED), 0);
  // Null is accepted as well, but the next login then fails in the same way as with a wrong PIN.
  ASSERT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_SET_PIN, nullptr), CRYPT_OK);
  EXPECT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 10, &key), CRYPT_ERR_PASSPHRASE);
  ASSERT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_SET_PIN, kUserPin), CRYPT_OK);
  EXPECT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 10, &key), CRYPT_OK);
  // With the right PIN a missing serial gives a different error, so callers can tell an absent key
  // from a refused login.
  EXPECT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 11, &key), CRYPT_ERR_FILE_READ);
  EXPECT_EQ(Crypt_GetKeyBits(&key), CRYPT_ERR_UNSUPPORTED);

  // The model and label, cut to the buffer.
  const int slot = FindSlotByLabel(kEToken, kTokenLabel);
  char name[6] = {};
  // Six bytes hold five characters and the terminator. The result counts what was written, not the
  // full length of the name.
  EXPECT_EQ(Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_TOKEN_NAME, slot, reinterpret_cast<intptr_t>(name), sizeof name), 5);
  EXPECT_EQ(std::strlen(name), 5u);
  EXPECT_EQ(Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_TOKEN_NAME, 99, reinterpret_cast<intptr_t>(name), sizeof name),
            CRYPT_ERR_ARGS);
  // A slot index past the list leaves no token to work with.
  ASSERT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_SELECT_SLOT, 99), CRYPT_OK);
  // Selecting slot 99 succeeded because the index is only looked up when a token is needed. The
  // key operation then reports an engine that is not ready, while the PIN query below reports a
  // bad argument.
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 10, &key), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_Ctrl_Null(kEToken, CRYPT_CTRL_PIN_LOCKED), CRYPT_ERR_ARGS);
}

TEST_F(TokenEngine, GenerationReplacesThePairOfTheSerial) {
  Start();
  // This engine refuses both sizes for a pair, while the default of 1024 bits below is accepted.
  EXPECT_EQ(Generate(20, 1536), CRYPT_ERR_LENGTH);
  EXPECT_EQ(Generate(20, 512), CRYPT_ERR_LENGTH);
  ASSERT_EQ(Generate(20), CRYPT_OK);
  ASSERT_EQ(Generate(20), CRYPT_OK);
  // Both lists are read, since a second generation that replaced only one half would leave two
  // entries in the other.
  for (const int code : {CRYPT_CTRL_LIST_SECRET_KEYS, CRYPT_CTRL_LIST_PUBLIC_KEYS}) {
    CryptKeyHandle entries[8] = {};
    ASSERT_EQ(List(code, entries, 8), 1);
    EXPECT_EQ(entries[0].serial, 20u);
    EXPECT_STREQ(entries[0].name, "Token key");
  }
  EXPECT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_DELETE_KEY, 20), CRYPT_OK);
  CryptKeyHandle entries[8] = {};
  // One delete by serial removes both halves: the secret list is empty and the public key can no
  // longer be opened.
  EXPECT_EQ(List(CRYPT_CTRL_LIST_SECRET_KEYS, entries, 8), 0);
  CryptKeyHandle key{};
  EXPECT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 20, &key), CRYPT_ERR_FILE_READ);
}

// A session on the test token straight through the module, beside the engine's own use of it.
struct DirectSession {
  CK_FUNCTION_LIST* f = nullptr;
  // Stays invalid when a step of the constructor fails, so a test checks it before using the
  // session.
  CK_SESSION_HANDLE session = CK_INVALID_HANDLE;

  DirectSession() {
    // RTLD_NOLOAD finds the module only if the engine has already loaded it, so the library must
    // be running first. Sharing that copy also means it is initialised already and C_Initialize is
    // not called here.
    void* module = dlopen(VESK_TEST_SOFTHSM_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) return;
    auto get = reinterpret_cast<CK_C_GetFunctionList>(dlsym(module, "C_GetFunctionList"));
    if (get == nullptr || get(&f) != CKR_OK) return;
    CK_SLOT_ID slots[8];
    CK_ULONG count = 8;
    if (f->C_GetSlotList(CK_TRUE, slots, &count) != CKR_OK) return;
    for (CK_ULONG i = 0; i < count; ++i) {
      CK_TOKEN_INFO info;
      // PKCS#11 pads a token label with blanks and does not terminate it, so only the length of
      // kTokenLabel, 10 characters, is compared.
      if (f->C_GetTokenInfo(slots[i], &info) == CKR_OK &&
          std::memcmp(info.label, kTokenLabel, std::strlen(kTokenLabel)) == 0) {
        // Creating objects needs a read-write session; a serial session is what PKCS#11 asks for
        // in each case.
        f->C_OpenSession(slots[i], CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session);
      }
    }
  }
  ~DirectSession() {
    // A valid session implies that f was set, so no separate null check is needed.
    if (session != CK_INVALID_HANDLE) f->C_CloseSession(session);
  }

  // The objects carrying the label, with one attribute of each read as bytes.
  std::vector<std::string> Values(const std::string& label, CK_ATTRIBUTE_TYPE type) {
    std::vector<std::string> values;
    // Matches on the label alone, so keys and data objects are found together, up to eight of
    // them.
    CK_ATTRIBUTE filter[] = {{CKA_LABEL, const_cast<char*>(label.data()), label.size()}};
    CK_OBJECT_HANDLE objects[8];
    CK_ULONG found = 0;
    if (f->C_FindObjectsInit(session, filter, 1) != CKR_OK) return values;
    f->C_FindObjects(session, objects, 8, &found);
    // A session runs one search at a time, so this one is closed before the next call can start
    // another.
    f->C_FindObjectsFinal(session);
    for (CK_ULONG i = 0; i < found; ++i) {
      char value[256] = {};
      CK_ATTRIBUTE attribute = {type, value, sizeof value};
      // An object without the attribute makes the call fail and is left out. The result can
      // therefore be shorter than the number of objects found, and the tests below rely on that.
      if (f->C_GetAttributeValue(session, objects[i], &attribute, 1) == CKR_OK) {
        values.emplace_back(value, attribute.ulValueLen);
      }
    }
    return values;
  }
};

// Creates a public key object the library did not write.
void CreateForeignPublicKey(const char* label, const char* subject) {
  DirectSession direct;
  ASSERT_NE(direct.session, CK_INVALID_HANDLE);
  CK_OBJECT_CLASS objectClass = CKO_PUBLIC_KEY;
  CK_KEY_TYPE keyType = CKK_RSA;
  // As a token object the key outlives this session, which closes when the function returns. Being
  // public, it can be created without a login.
  CK_BBOOL yes = CK_TRUE;
  CK_BBOOL no = CK_FALSE;
  uint8_t modulus[128];
  // A fill pattern is enough for 1024 bits of modulus, because the key is only listed and not used
  // in a calculation.
  std::memset(modulus, 0xC5, sizeof modulus);
  // The exponent 65537 in big-endian bytes: 1 * 65536 + 0 * 256 + 1.
  uint8_t exponent[] = {1, 0, 1};
  CK_ATTRIBUTE attributes[] = {
      {CKA_CLASS, &objectClass, sizeof objectClass},
      {CKA_KEY_TYPE, &keyType, sizeof keyType},
      {CKA_TOKEN, &yes, sizeof yes},
      {CKA_PRIVATE, &no, sizeof no},
      {CKA_LABEL, const_cast<char*>(label), std::strlen(label)},
      {CKA_SUBJECT, const_cast<char*>(subject), std::strlen(subject)},
      {CKA_MODULUS, modulus, sizeof modulus},
      {CKA_PUBLIC_EXPONENT, exponent, sizeof exponent},
  };
  CK_OBJECT_HANDLE object;
  EXPECT_EQ(direct.f->C_CreateObject(direct.session, attributes, 8, &object), CKR_OK);
}

TEST_F(TokenEngine, ObjectsCarryTheirLabelIdAndName) {
  Start();
  ASSERT_EQ(Generate(4077), CRYPT_OK);
  const std::string data = "x";
  // The data object gets the label that the key pair of serial 4077 has, so one label now covers
  // three objects.
  ASSERT_EQ(Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_WRITE_DATA, reinterpret_cast<intptr_t>("halcy4077"),
                            reinterpret_cast<intptr_t>(data.data()), 1),
            CRYPT_OK);
  DirectSession direct;
  ASSERT_NE(direct.session, CK_INVALID_HANDLE);
  // Without a login only the public key and nothing private is seen.
  EXPECT_EQ(direct.Values("halcy4077", CKA_ID), std::vector<std::string>{"halcy4077"});
  // The key's name is stored in the subject attribute as plain text.
  EXPECT_EQ(direct.Values("halcy4077", CKA_SUBJECT), std::vector<std::string>{"Token key"});
  // One zero byte is CK_FALSE: the public key cannot be modified after creation.
  EXPECT_EQ(direct.Values("halcy4077", CKA_MODIFIABLE), std::vector<std::string>{std::string(1, '\0')});
  // PKCS#11 shares the login among the sessions of a process. This succeeds only because the
  // engine has logged out after its own work.
  ASSERT_EQ(direct.f->C_Login(direct.session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(kUserPin)),
                              std::strlen(kUserPin)),
            CKR_OK);
  // With the login the secret half appears beside the public one. The data object has no CKA_ID,
  // so the count is two and not three.
  EXPECT_EQ(direct.Values("halcy4077", CKA_ID).size(), 2u);
  EXPECT_EQ(direct.Values("halcy4077", CKA_APPLICATION), std::vector<std::string>{"veskPG"});
  // The login would otherwise still hold for the engine's own session when it comes to log in for
  // the delete.
  direct.f->C_Logout(direct.session);
  // Control code 13 deletes every class of object with the label, data objects included.
  ASSERT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_DELETE_KEY, 4077), CRYPT_OK);
  char output[8];
  EXPECT_EQ(Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_READ_DATA, reinterpret_cast<intptr_t>("halcy4077"),
                            reinterpret_cast<intptr_t>(output), sizeof output),
            CRYPT_ERR_FILE_NOT_FOUND);
}

TEST_F(TokenEngine, ListingStopsAtTheCapacityAndReadsLabels) {
  Start();
  for (const uint32_t serial : {1u, 2u, 3u}) ASSERT_EQ(Generate(serial), CRYPT_OK);
  CryptKeyHandle entries[4] = {};
  // With room for two of the three keys, the result is the number filled in and not the number
  // present. The third entry keeps its zero serial.
  EXPECT_EQ(List(CRYPT_CTRL_LIST_SECRET_KEYS, entries, 2), 2);
  EXPECT_EQ(entries[2].serial, 0u);
  EXPECT_EQ(List(CRYPT_CTRL_LIST_SECRET_KEYS, entries, 4), 3);

  // Two near misses: the first label has the library's prefix but a tail that is not a number, and
  // the second lacks the prefix.
  CreateForeignPublicKey("halcy12x", "Foreign");
  CreateForeignPublicKey("other5", "Not ours");
  CryptKeyHandle listed[8] = {};
  // The three generated keys and "halcy12x" make four; "other5" is left out.
  ASSERT_EQ(List(CRYPT_CTRL_LIST_PUBLIC_KEYS, listed, 8), 4);
  int foreign = 0;
  // Walks the unused entries too; they were zeroed, so their empty names do not match.
  for (const CryptKeyHandle& entry : listed) {
    if (std::strcmp(entry.name, "Foreign") == 0) {
      ++foreign;
      // The tail "12x" is not read as 12; a label that is not wholly a number gives serial 0.
      EXPECT_EQ(entry.serial, 0u);
    }
  }
  EXPECT_EQ(foreign, 1);
}

TEST_F(TokenEngine, DataObjects) {
  Start();
  const std::string value = "terminal 0042";
  // Label and data travel as integers holding addresses, so both must stay alive during the call.
  const auto write = [](const char* label, const std::string& data) {
    return Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_WRITE_DATA, reinterpret_cast<intptr_t>(label),
                           reinterpret_cast<intptr_t>(data.data()), static_cast<intptr_t>(data.size()));
  };
  const auto read = [](const char* label, char* output, int size) {
    return Crypt_Ctrl_Args(kEToken, CRYPT_CTRL_READ_DATA, reinterpret_cast<intptr_t>(label),
                           reinterpret_cast<intptr_t>(output), size);
  };
  char output[64];
  EXPECT_EQ(read("settings", output, sizeof output), CRYPT_ERR_FILE_NOT_FOUND);
  ASSERT_EQ(write("settings", value), CRYPT_OK);
  const int size = static_cast<int>(value.size());
  // The value must be strictly shorter than the buffer; nothing is written past it.
  std::memset(output, '#', sizeof output);
  // The value has 13 characters. A buffer of 13 is refused and one of 14 accepted, although only
  // 13 bytes are written.
  EXPECT_EQ(read("settings", output, size), CRYPT_ERR_MEMORY);
  EXPECT_EQ(output[0], '#');
  ASSERT_EQ(read("settings", output, size + 1), size);
  EXPECT_EQ(std::string(output, static_cast<size_t>(size)), value);
  // The spare byte is not turned into a terminator, so a reader has to go by the returned length.
  EXPECT_EQ(output[size], '#');
  // Writing again sets the value of the object found; SoftHSM2 keeps a data object's value
  // fixed after creation, and the refusal leaves the old value.
  EXPECT_EQ(write("settings", "v2"), CRYPT_ERR_FILE_WRITE);
  EXPECT_EQ(read("settings", output, sizeof output), size);
  EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_DELETE_DATA, "settings"), CRYPT_OK);
  // Deleting what is already gone is an error and not a silent success.
  EXPECT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_DELETE_DATA, "settings"), CRYPT_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(read("settings", output, sizeof output), CRYPT_ERR_FILE_NOT_FOUND);
  // A wrong PIN keeps private data objects out of reach.
  ASSERT_EQ(write("other", value), CRYPT_OK);
  ASSERT_EQ(Crypt_Ctrl_String(kEToken, CRYPT_CTRL_SET_PIN, "0000"), CRYPT_OK);
  // The object exists, and the answer is a PIN error rather than "not found".
  EXPECT_EQ(read("other", output, sizeof output), CRYPT_ERR_PASSPHRASE);
  // Engine 2 has no vendor functions behind these codes. Token information and initialisation do
  // work on engine 5, as its own test shows.
  EXPECT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_TOKEN_INFO, 0), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_Ctrl_Int(kEToken, 9, 0), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_Ctrl_Int(kEToken, CRYPT_CTRL_INIT_TOKEN, 0), CRYPT_ERR_UNSUPPORTED);
}

TEST_F(TokenEngine, OutputsTooSmallAreRefusedWithoutWritingPastThem) {
  Start();
  ASSERT_EQ(Generate(40), CRYPT_OK);
  CryptKeyHandle secretKey{};
  CryptKeyHandle publicKey{};
  ASSERT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 40, &secretKey), CRYPT_OK);
  ASSERT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 40, &publicKey), CRYPT_OK);
  // The engine's functions are called directly, so the sizes below reach it just as they are
  // written.
  const CryptEngine& row = Engines()[kEToken];
  const uint8_t digest[34] = {0x30, 0x20};
  uint8_t output[200];
  std::memset(output, 0xEE, sizeof output);
  // A 1024-bit key produces 128 bytes, so neither a signature nor a cipher block fits in 100.
  EXPECT_EQ(row.sign(digest, sizeof digest, output, 100, secretKey), CRYPT_ERR_SIGN);
  EXPECT_EQ(row.public_encrypt(digest, 10, output, 100, publicKey), CRYPT_ERR_ENCRYPT);
  // The first byte past the announced 100 still holds the fill value.
  EXPECT_EQ(output[100], 0xEE);
  uint8_t block[128];
  ASSERT_EQ(row.public_encrypt(digest, 10, block, sizeof block, publicKey), CRYPT_OK);
  // The plain text has 10 bytes: room for 9 is refused and exactly 10 is enough, unlike reading a
  // data object, which needs a byte to spare.
  EXPECT_EQ(row.private_decrypt(block, sizeof block, output, 9, secretKey), CRYPT_ERR_DECRYPT);
  EXPECT_EQ(row.private_decrypt(block, sizeof block, output, 10, secretKey), 10);
  EXPECT_EQ(row.random(output, 32), 32);
}

// Signatures and cipher blocks reach the engine with their leading zero bytes dropped (about
// one in 256 of them starts with one); the token still gets the whole block.
TEST_F(TokenEngine, NumbersWithALeadingZeroByteStillWork) {
  Start();
  ASSERT_EQ(Generate(50), CRYPT_OK);
  CryptKeyHandle secretKey{};
  CryptKeyHandle publicKey{};
  ASSERT_EQ(Crypt_OpenSecretKeyFromStore(kEToken, 50, &secretKey), CRYPT_OK);
  ASSERT_EQ(Crypt_OpenPublicKeyFromStore(kEToken, 50, &publicKey), CRYPT_OK);
  const CryptEngine& row = Engines()[kEToken];
  uint8_t digest[34] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                        0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
  uint8_t signature[128] = {1};
  // The signature starts with a nonzero byte so that the loop runs. At about one chance in 256 for
  // each attempt, 4000 attempts without a hit are less likely than one in a million.
  for (uint32_t attempt = 0; attempt < 4000 && signature[0] != 0; ++attempt) {
    // This signature scheme gives the same result for the same digest, so the counter goes into
    // the digest to make each attempt different.
    std::memcpy(digest + 18, &attempt, sizeof attempt);
    ASSERT_EQ(row.sign(digest, sizeof digest, signature, sizeof signature, secretKey), CRYPT_OK);
  }
  ASSERT_EQ(signature[0], 0) << "no signature with a leading zero byte came up";
  // Only 127 bytes are handed over, and the engine has to restore the zero in front before the
  // token sees them.
  EXPECT_EQ(row.verify(signature + 1, sizeof signature - 1, digest, sizeof digest, publicKey), CRYPT_OK);
  uint8_t block[128] = {1};
  for (int attempt = 0; attempt < 4000 && block[0] != 0; ++attempt) {
    // The input can stay the same here, since the random padding makes a new block at each
    // attempt.
    ASSERT_EQ(row.public_encrypt(digest, 20, block, sizeof block, publicKey), CRYPT_OK);
  }
  ASSERT_EQ(block[0], 0);
  uint8_t plain[128];
  EXPECT_EQ(row.private_decrypt(block + 1, sizeof block - 1, plain, sizeof plain, secretKey), 20);
}

TEST(ExtendedTokenEngine, VendorFunctionsThroughTheForwardingModule) {
  SoftHsmToken token;
  ASSERT_TRUE(token.ready());
  UseTestModule(CRYPT_ENGINE_EXTENDED_TOKEN);
  ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
  ASSERT_EQ(Crypt_Ctrl_Null(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_STATUS), 0);
  ASSERT_TRUE(PrepareTokenEngine(CRYPT_ENGINE_EXTENDED_TOKEN));
  int32_t value = 0;
  // The number comes back as the result and the value through the pointer; two different constants
  // show that they are not mixed up.
  EXPECT_EQ(Crypt_Ctrl_Ptr(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_TOKEN_INFO, &value), 42);
  EXPECT_EQ(value, 0x1234);
  // Initialisation names the token "vesk", with the stored PIN for both roles.
  const int slot = FindSlotByLabel(CRYPT_ENGINE_EXTENDED_TOKEN, kTokenLabel);
  ASSERT_EQ(Crypt_Ctrl_Int(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_INIT_TOKEN, slot), CRYPT_OK);
  // The token is looked up again under its new name because the old label is gone and its slot
  // index need not be the same.
  const int renamed = FindSlotByLabel(CRYPT_ENGINE_EXTENDED_TOKEN, "vesk");
  ASSERT_GE(renamed, 0);
  ASSERT_EQ(Crypt_Ctrl_Int(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_SELECT_SLOT, renamed), CRYPT_OK);
  CryptKeyHandle secretKey{};
  CryptKeyHandle publicKey{};
  // Generating a pair needs a login, so success shows that the stored PIN is valid on the new
  // token.
  EXPECT_EQ(Crypt_GenKey2(CRYPT_ENGINE_EXTENDED_TOKEN, 8, "Fresh", &secretKey, &publicKey, 1024), CRYPT_OK);
  EXPECT_EQ(Crypt_Ctrl_Int(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_INIT_TOKEN, 99), CRYPT_ERR_ARGS);
  Crypt_Done();
}

TEST(ExtendedTokenEngine, FallsBackToTheSecondModuleName) {
  // The status belongs to the module tried last. In the third case the first module fails on its
  // vendor list but the missing fallback decides, giving 1; in the fourth the fallback itself
  // fails on its vendor list, giving 3.
  struct Case {
    const char* first;
    const char* fallback;
    const char* extended;
    int status;
  } cases[] = {
      {"/nonexistent/librt.so", VESK_TEST_FORWARD_MODULE, "", 0},
      {VESK_TEST_SOFTHSM_MODULE, VESK_TEST_FORWARD_MODULE, "", 0},  // no vendor list: next
      {VESK_TEST_FORWARD_MODULE, "/nonexistent/libkt.so", "fail", 1},
      {VESK_TEST_SOFTHSM_MODULE, VESK_TEST_FORWARD_MODULE, "fail", 3},
  };
  SoftHsmToken token;
  ASSERT_TRUE(token.ready());
  setenv("VESK_TEST_FORWARD_TARGET", VESK_TEST_SOFTHSM_MODULE, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // The variables outlast a pass of the loop, so each case sets the three of them, the empty
    // value included.
    setenv(kExtendedTokenModuleVariable, c.first, 1);
    setenv(kExtendedTokenFallbackVariable, c.fallback, 1);
    setenv("VESK_TEST_FORWARD_EXTENDED", c.extended, 1);
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    EXPECT_EQ(Crypt_Ctrl_Null(CRYPT_ENGINE_EXTENDED_TOKEN, CRYPT_CTRL_STATUS), c.status);
    Crypt_Done();
  }
}

TEST(IsbcTokenEngine, KeysByNameAndNoVendorInformation) {
  SoftHsmToken token;
  ASSERT_TRUE(token.ready());
  UseTestModule(CRYPT_ENGINE_ISBC_TOKEN);
  ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
  ASSERT_TRUE(PrepareTokenEngine(CRYPT_ENGINE_ISBC_TOKEN));
  EXPECT_EQ(Crypt_Ctrl_Ptr(CRYPT_ENGINE_ISBC_TOKEN, CRYPT_CTRL_TOKEN_INFO, nullptr), CRYPT_ERR_UNSUPPORTED);
  CryptKeyHandle secretKey{};
  CryptKeyHandle publicKey{};
  // Generated while the right PIN is still set; the wrong one comes after.
  ASSERT_EQ(Crypt_GenKey2(CRYPT_ENGINE_ISBC_TOKEN, 6, "Isbc key", &secretKey, &publicKey, 1024), CRYPT_OK);
  // Engine 6 finds its secret keys by the public half, without a login.
  ASSERT_EQ(Crypt_Ctrl_String(CRYPT_ENGINE_ISBC_TOKEN, CRYPT_CTRL_SET_PIN, "0000"), CRYPT_OK);
  CryptKeyHandle opened{};
  // The same step with a wrong PIN gives a passphrase error on engine 2.
  EXPECT_EQ(Crypt_OpenSecretKeyFromStore(CRYPT_ENGINE_ISBC_TOKEN, 6, &opened), CRYPT_OK);
  EXPECT_STREQ(opened.name, "Isbc key");
  Crypt_Done();
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// These bytes go in front of a raw digest to form what the engines sign: 16 digest bytes follow
// here, and 32 follow the SHA-256 prefix below.
constexpr uint8_t kMd5DigestInfo[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                      0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
constexpr uint8_t kSha256DigestInfo[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                         0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

// Holds one key in two engines: engine 0 generates it, and the system provider opens both halves
// from the exported record. Results of the two can then be compared directly.
class SystemProvider : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Crypt_Initialize(), CRYPT_OK);
    CryptKeyHandle generatedPublic{};
    ASSERT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, 515, "Provider key", &secret0_, &generatedPublic, 1024), CRYPT_OK);
    // The provider opens its own public key from the record, so engine 0's is not needed.
    Crypt_CloseKey(&generatedPublic);
    // The exported secret record also carries the public numbers, so it serves for both opens
    // below.
    ASSERT_EQ(Engines()[0].export_secret(record_, secret0_), CRYPT_OK);
    record_.serial = 515;
    // Engine functions called directly get a handle filled in by the caller, with engine, kind and
    // serial set before the open.
    secret3_.engine = CRYPT_ENGINE_SYSTEM;
    secret3_.kind = CRYPT_KEY_SECRET;
    secret3_.serial = 515;
    ASSERT_EQ(Engines()[3].open_secret(record_, secret3_), CRYPT_OK);
    public3_.engine = CRYPT_ENGINE_SYSTEM;
    public3_.kind = CRYPT_KEY_PUBLIC;
    public3_.serial = 515;
    ASSERT_EQ(Engines()[3].open_public(record_, public3_), CRYPT_OK);
  }
  void TearDown() override {
    Crypt_CloseKey(&secret0_);
    Crypt_CloseKey(&secret3_);
    Crypt_CloseKey(&public3_);
    Crypt_Done();
  }

  KeyRecord record_{};
  CryptKeyHandle secret0_{};
  CryptKeyHandle secret3_{};
  CryptKeyHandle public3_{};
};

TEST_F(SystemProvider, SignaturesEqualEngine0sByteForByte) {
  struct Case {
    const uint8_t* prefix;
    size_t prefixLength;
    size_t digestLength;
  } cases[] = {{kMd5DigestInfo, sizeof kMd5DigestInfo, 16}, {kSha256DigestInfo, sizeof kSha256DigestInfo, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digestLength);
    uint8_t encoded[64];
    std::memcpy(encoded, c.prefix, c.prefixLength);
    // A fixed pattern of 1, 8, 15 and so on stands in for a digest. The largest, 31 * 7 + 1 = 218,
    // still fits in a byte.
    for (size_t i = 0; i < c.digestLength; ++i) encoded[c.prefixLength + i] = static_cast<uint8_t>(i * 7 + 1);
    const size_t length = c.prefixLength + c.digestLength;
    uint8_t byEngine0[160];
    uint8_t byEngine3[160];
    ASSERT_EQ(Engines()[0].sign(encoded, length, byEngine0, sizeof byEngine0, secret0_), CRYPT_OK);
    ASSERT_EQ(Engines()[3].sign(encoded, length, byEngine3, sizeof byEngine3, secret3_), CRYPT_OK);
    // PKCS#1 v1.5 signatures contain nothing random, so two correct engines must agree. A
    // signature takes 128 bytes but the full 160 are compared, so sign has to fill the whole
    // output, padding included.
    EXPECT_EQ(std::memcmp(byEngine0, byEngine3, sizeof byEngine0), 0);
    EXPECT_EQ(Engines()[3].verify(byEngine3, sizeof byEngine3, encoded, length, public3_), CRYPT_OK);
    // One flipped bit in the digest must break the match with the unchanged signature.
    encoded[length - 1] ^= 1;
    EXPECT_EQ(Engines()[3].verify(byEngine3, sizeof byEngine3, encoded, length, public3_), CRYPT_ERR_BAD_SIGNATURE);
  }
}

TEST_F(SystemProvider, EdgesOfTheProvider) {
  const CryptEngine& row = Engines()[3];
  uint8_t output[256];
  const uint8_t data[118] = {1};
  // PKCS#1 v1.5 padding takes at least 11 bytes, so a 128-byte block carries at most 128 - 11 =
  // 117, and 118 is one too many.
  EXPECT_EQ(row.public_encrypt(data, 118, output, sizeof output, public3_), CRYPT_ERR_LENGTH);
  // The data fits now, but the output is one byte short of a block.
  EXPECT_EQ(row.public_encrypt(data, 117, output, 127, public3_), CRYPT_ERR_LENGTH);
  ASSERT_EQ(row.public_encrypt(data, 117, output, 128, public3_), CRYPT_OK);
  uint8_t plain[117];
  // One byte too little for the 117 bytes inside; the next call has exactly enough.
  EXPECT_EQ(row.private_decrypt(output, 128, plain, 116, secret3_), CRYPT_ERR_DECRYPT);
  EXPECT_EQ(row.private_decrypt(output, 128, plain, 117, secret3_), 117);
  EXPECT_EQ(row.sign(data, 34, output, 100, secret3_), CRYPT_ERR_SIGN);
  // There is room enough here, so the public handle is what gets refused.
  EXPECT_EQ(row.sign(data, 34, output, sizeof output, public3_), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(row.random(output, 16), 16);
  KeyRecord empty{};
  CryptKeyHandle handle{};
  // A record without a modulus is refused when the key is opened and not at its first use.
  EXPECT_EQ(row.open_public(empty, handle), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(Crypt_Ctrl_Int(CRYPT_ENGINE_SYSTEM, CRYPT_CTRL_SET_PIN, 0), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_GetKeyBits(&secret3_), CRYPT_ERR_UNSUPPORTED);
  CryptKeyHandle a{};
  CryptKeyHandle b{};
  // The provider does not generate keys, which is why the fixture takes its pair from engine 0.
  EXPECT_EQ(Crypt_GenKey2(CRYPT_ENGINE_SYSTEM, 1, "x", &a, &b, 1024), CRYPT_ERR_UNSUPPORTED);
}

}  // namespace
}  // namespace vesk::test
