/*
 * Exercises the public calls for their return codes: which engine numbers exist, which are present
 * or ready, and which check answers first when several could. HandleOf makes bare handles for the
 * refusal paths, while generated or opened keys on engine 0 cover the paths that succeed. Library
 * state is shared by the process, so the Initialized fixture starts and stops it around a test,
 * and the one plain TEST depends on finding it stopped.
 */
#include "libvesk/include/vesk.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/sign/signature.h"
#include "tests/libvesk/test_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vesk {
namespace {

class Initialized : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Crypt_Initialize(), 0); }
  void TearDown() override { Crypt_Done(); }
};

// The handle has no key object behind it; everything but engine and kind is zero. That is enough
// for calls that are refused on the engine number or kind.
CryptKeyHandle HandleOf(int engine, uint16_t kind) {
  CryptKeyHandle handle{};
  handle.engine = static_cast<int16_t>(engine);
  handle.kind = kind;
  return handle;
}

// Uses TEST rather than the fixture so that nothing has started the library. Asking whether an
// engine is present still gets the answer 0 instead of an error.
TEST(LibraryApi, KeyCallsBeforeInitializeAreNotReady) {
  CryptKeyHandle handle = HandleOf(0, CRYPT_KEY_SECRET);
  char out[64];
  EXPECT_EQ(Crypt_Sign("abc", 3, out, sizeof out, &handle), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_GetKeyBits(&handle), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_Ctrl_Null(0, CRYPT_CTRL_PRESENT), 0);
  CryptKeyHandle secret{}, open{};
  EXPECT_EQ(Crypt_GenKey2(0, 1, "x", &secret, &open, 512), CRYPT_ERR_ENGINE_NOT_READY);
}

struct ControlCase {
  int engine;
  int code;
  int expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << "engine " << c.engine << " code " << c.code; }

// Takes the parameter through WithParamInterface because Initialized already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ControlCodes : public Initialized, public ::testing::WithParamInterface<ControlCase> {};

// Both entry points must give the same answer for a row, the second with an integer argument of 0.
TEST_P(ControlCodes, AnswerPerRow) {
  const ControlCase& c = GetParam();
  EXPECT_EQ(Crypt_Ctrl_Null(c.engine, c.code), c.expected);
  EXPECT_EQ(Crypt_Ctrl_Int(c.engine, c.code, 0), c.expected);
}

// Engine numbers run from 0 to 6, and 7 and -1 are the nearest values outside. Being present and
// having a nonzero status are separate: engines 0 and 3 are present with status 0, engine 2 is
// present with status 1. An unsupported code is reported as such even for engine 1, which is not
// present.
INSTANTIATE_TEST_SUITE_P(Table, ControlCodes,
                         ::testing::Values(ControlCase{0, CRYPT_CTRL_PRESENT, 1}, ControlCase{0, CRYPT_CTRL_STATUS, 0},
                                           ControlCase{1, CRYPT_CTRL_PRESENT, 0}, ControlCase{4, CRYPT_CTRL_STATUS, 0},
                                           ControlCase{2, CRYPT_CTRL_PRESENT, 1}, ControlCase{2, CRYPT_CTRL_STATUS, 1},
                                           ControlCase{5, CRYPT_CTRL_STATUS, 1}, ControlCase{6, CRYPT_CTRL_STATUS, 1},
                                           ControlCase{3, CRYPT_CTRL_PRESENT, 1}, ControlCase{3, CRYPT_CTRL_STATUS, 0},
                                           ControlCase{3, CRYPT_CTRL_SET_PIN, CRYPT_ERR_UNSUPPORTED},
                                           ControlCase{1, CRYPT_CTRL_SET_PIN, CRYPT_ERR_UNSUPPORTED},
                                           ControlCase{0, CRYPT_CTRL_SET_PIN, CRYPT_ERR_UNSUPPORTED},
                                           ControlCase{2, CRYPT_CTRL_KEY_BITS, CRYPT_ERR_UNSUPPORTED},
                                           ControlCase{7, CRYPT_CTRL_PRESENT, CRYPT_ERR_ENGINE_TYPE},
                                           ControlCase{-1, CRYPT_CTRL_STATUS, CRYPT_ERR_ENGINE_TYPE}));

// The number is checked first, then whether the engine can be used, then whether it supports the
// operation. Engine 3 gets as far as unsupported because it is present, while 1 and 4 stop at not
// ready. The null handle is tried on engine 0, where no engine check gets in the way.
TEST_F(Initialized, EngineChecksComeInOrder) {
  CryptKeyHandle secret{}, open{};
  EXPECT_EQ(Crypt_GenKey2(7, 1, "x", &secret, &open, 512), CRYPT_ERR_ENGINE_TYPE);
  EXPECT_EQ(Crypt_GenKey2(-1, 1, "x", &secret, &open, 512), CRYPT_ERR_ENGINE_TYPE);
  EXPECT_EQ(Crypt_GenKey2(1, 1, "x", &secret, &open, 512), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_GenKey2(4, 1, "x", &secret, &open, 512), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_GenKey2(3, 1, "x", &secret, &open, 512), CRYPT_ERR_UNSUPPORTED);
  EXPECT_EQ(Crypt_GenKey2(2, 1, "x", &secret, &open, 1024), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_GenKey2(0, 1, "x", nullptr, &open, 512), CRYPT_ERR_ARGS);
}

TEST_F(Initialized, HashSelectorRejectsUnknownValuesAndSurvivesRestart) {
  ASSERT_EQ(Crypt_SetHashAlg(CRYPT_HASH_SHA256), 0);
  // A rejected value must leave the earlier choice in force: the block signed after the restart
  // still carries SHA-256.
  EXPECT_EQ(Crypt_SetHashAlg(3), CRYPT_ERR_ALGORITHM);
  EXPECT_EQ(Crypt_SetHashAlg(0), CRYPT_ERR_ALGORITHM);
  // Stopping and starting again must not reset the hash choice. It therefore also carries over
  // into later tests, and this one ends with MD5 selected.
  Crypt_Done();
  Crypt_Initialize();
  CryptKeyHandle secret{}, open{};
  ASSERT_EQ(Crypt_GenKey2(0, 5, "k", &secret, &open, 512), 0);
  char block[512];
  SignatureRecord record{};
  const int sha = Crypt_Sign2("x", 1, block, sizeof block, &secret);
  ASSERT_GT(sha, 0);
  ReadSignatureBlock(block, static_cast<size_t>(sha), record);
  EXPECT_EQ(record.hashAlgorithm, kHashSha256);

  ASSERT_EQ(Crypt_SetHashAlg(CRYPT_HASH_MD5), 0);
  const int md5 = Crypt_Sign2("x", 1, block, sizeof block, &secret);
  ASSERT_GT(md5, 0);
  ReadSignatureBlock(block, static_cast<size_t>(md5), record);
  EXPECT_EQ(record.hashAlgorithm, kHashMd5);
  // md5 is the length of the block, not an algorithm code.
  EXPECT_EQ(Crypt_Verify3("x", 1, block, md5, &open), 0);
  Crypt_CloseKey(&secret);
  Crypt_CloseKey(&open);
}

// Whether the handle is cleared depends on the outcome. An empty handle is reported as unusable
// and zeroed, but one whose engine is unknown or absent is left as it was, so the caller can still
// see which key it named.
TEST_F(Initialized, CloseKeyZeroesOrLeavesTheHandle) {
  CryptKeyHandle empty = HandleOf(0, CRYPT_KEY_EMPTY);
  std::strcpy(empty.name, "left");
  EXPECT_EQ(Crypt_CloseKey(&empty), CRYPT_ERR_KEY_UNUSABLE);
  EXPECT_EQ(empty.name[0], '\0');

  for (const int engine : {9, -1}) {
    CryptKeyHandle handle = HandleOf(engine, CRYPT_KEY_SECRET);
    handle.serial = 42;
    EXPECT_EQ(Crypt_CloseKey(&handle), CRYPT_ERR_ENGINE_TYPE);
    EXPECT_EQ(handle.serial, 42u);
  }
  CryptKeyHandle absent = HandleOf(1, CRYPT_KEY_PUBLIC);
  absent.serial = 43;
  EXPECT_EQ(Crypt_CloseKey(&absent), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(absent.serial, 43u);
  EXPECT_EQ(Crypt_CloseKey(nullptr), CRYPT_ERR_ARGS);
}

TEST_F(Initialized, KeyBitsAreRoundedUpToBytes) {
  KeyRecord record{};
  // 1023 bits need 128 bytes, so Crypt_GetKeyBits answers 128 * 8 = 1024, while the control code
  // returns the exact 1023.
  record.bits = 1023;
  record.n[0] = 0x7F;
  record.e[255] = 3;
  CryptKeyHandle handle;
  ASSERT_EQ(test::OpenOnEngine0(record, CRYPT_KEY_PUBLIC, 1, "odd", handle), 0);
  EXPECT_EQ(Crypt_GetKeyBits(&handle), 1024);
  EXPECT_EQ(Crypt_Ctrl_Ptr(0, CRYPT_CTRL_KEY_BITS, &handle), 1023);
  EXPECT_EQ(Crypt_CloseKey(&handle), 0);
  EXPECT_EQ(handle.key, nullptr);

  CryptKeyHandle token = HandleOf(2, CRYPT_KEY_PUBLIC);
  EXPECT_EQ(Crypt_GetKeyBits(&token), CRYPT_ERR_UNSUPPORTED);
  CryptKeyHandle bare = HandleOf(0, CRYPT_KEY_PUBLIC);  // no key object attached
  EXPECT_EQ(Crypt_GetKeyBits(&bare), CRYPT_ERR_UNSUPPORTED);
}

// Engine 2 counts as present, yet signing needs its module and fails without it. Closing such a
// handle still succeeds, unlike closing one on engine 1.
TEST_F(Initialized, TokenRowsAreNotReadyWithoutTheirModule) {
  CryptKeyHandle token = HandleOf(2, CRYPT_KEY_SECRET);
  char out[1024];
  EXPECT_EQ(Crypt_Sign("abc", 3, out, sizeof out, &token), CRYPT_ERR_ENGINE_NOT_READY);
  EXPECT_EQ(Crypt_CloseKey(&token), 0);
}

}  // namespace
}  // namespace vesk
