// The checks every message entry point makes before any work: pointers, engine, key kind.
#include "tests/libvesk_message/message_keys.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::test {
namespace {

using EntryPoint = int (*)(const char*, int, char*, int, const CryptKeyHandle*);

// One row per entry point. The four calls share one signature, so a single set of tests can drive
// them. The input is a function and not a string because a cipher block needs a generated key, and
// this way that work waits until a test runs.
struct Guarded {
  const char* name;
  EntryPoint call;
  bool needsSecretKey;
  // An input that reaches the engine with the right key.
  std::string (*input)();
};

// A failed encryption gives an empty string here and no test failure of its own; it shows up
// later, when the right key does not decrypt.
std::string HexBlock() {
  char hex[300];
  const int length = Crypt_Encrypt("abc", 3, hex, sizeof hex, &KeysOfSize(512).open);
  return std::string(hex, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string LongBlock() {
  char armored[400];
  const int length = Crypt_EncryptLong("abc", 3, armored, sizeof armored, &KeysOfSize(512).open);
  return std::string(armored, length > 0 ? static_cast<size_t>(length) : 0);
}

void PrintTo(const Guarded& g, std::ostream* os) { *os << g.name; }

class MessageGuards : public ::testing::TestWithParam<Guarded> {
 protected:
  // A null input or output stands for "use the default" here, so neither null can reach the entry
  // point through this helper. A test of those two calls GetParam().call itself; only the key is
  // passed on as it is.
  int Call(const CryptKeyHandle* key, const char* input = nullptr, char* out = nullptr) {
    const std::string text = GetParam().input();
    return GetParam().call(input != nullptr ? input : text.c_str(), -1, out != nullptr ? out : out_, sizeof out_, key);
  }
  const CryptKeyHandle& RightKey() const {
    return GetParam().needsSecretKey ? KeysOfSize(512).secret : KeysOfSize(512).open;
  }
  const CryptKeyHandle& WrongKindKey() const {
    return GetParam().needsSecretKey ? KeysOfSize(512).open : KeysOfSize(512).secret;
  }

  char out_[512];
};

TEST_P(MessageGuards, NullPointersAreArgumentErrors) {
  EXPECT_EQ(Call(nullptr), CRYPT_ERR_ARGS);
  const std::string text = GetParam().input();
  EXPECT_EQ(GetParam().call(nullptr, 3, out_, sizeof out_, &RightKey()), CRYPT_ERR_ARGS);
  // The long form reports a missing output like one too small for the armor.
  const int noOutput = GetParam().call == Crypt_EncryptLong ? CRYPT_ERR_MEMORY : CRYPT_ERR_ARGS;
  // The size stays at 64, so the missing pointer is what gets refused and not a zero size.
  EXPECT_EQ(GetParam().call(text.c_str(), -1, nullptr, 64, &RightKey()), noOutput);
}

TEST_P(MessageGuards, EngineChecksComeFirst) {
  // A copy of a working key with only the engine number changed, so nothing else can explain the
  // error. The cached pair still owns the key, and the copy is not closed.
  CryptKeyHandle handle = RightKey();
  for (auto [engine, expected] : {std::pair{7, CRYPT_ERR_ENGINE_TYPE}, std::pair{-1, CRYPT_ERR_ENGINE_TYPE},
                                  std::pair{1, CRYPT_ERR_ENGINE_NOT_READY}, std::pair{4, CRYPT_ERR_ENGINE_NOT_READY},
                                  std::pair{3, CRYPT_ERR_KEY_UNUSABLE}}) {
    // Engines 7 and -1 are unknown and 1 and 4 are not ready. Engine 3 passes both checks, and the
    // call then fails on the key, which engine 0 made.
    handle.engine = static_cast<int16_t>(engine);
    EXPECT_EQ(Call(&handle), expected) << "engine " << engine;
  }
}

TEST_P(MessageGuards, KeyOfTheWrongKindIsUnusable) {
  EXPECT_EQ(Call(&WrongKindKey()), CRYPT_ERR_KEY_UNUSABLE);
  // The same call with the right key has to succeed, or the refusal above could have another
  // cause.
  EXPECT_GE(Call(&RightKey()), 0);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, MessageGuards,
                         ::testing::Values(Guarded{"Encrypt", Crypt_Encrypt, false, [] { return std::string("abc"); }},
                                           Guarded{"Decrypt", Crypt_Decrypt, true, HexBlock},
                                           Guarded{"EncryptLong", Crypt_EncryptLong, false,
                                                   [] { return std::string("abc"); }},
                                           Guarded{"DecryptLong", Crypt_DecryptLong, true, LongBlock}),
                         halcyra::test::ByCaseName());

}  // namespace
}  // namespace vesk::test
