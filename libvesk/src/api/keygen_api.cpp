// Key pair generation, for the owner named by a key card or for a given serial and name.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/keys/input_file.h"
#include "libvesk/src/keys/key_card.h"
#include "libvesk/src/keys/key_handle.h"

namespace vesk {
namespace {

int GeneratePair(const CryptEngine& row, int engine, uint32_t serial, const char* name, CryptKeyHandle& secretKey,
                 CryptKeyHandle& publicKey, int bits) {
  PrepareKeyHandle(secretKey, engine, CRYPT_KEY_SECRET, serial, name);
  PrepareKeyHandle(publicKey, engine, CRYPT_KEY_PUBLIC, serial, name);
  return row.generate(secretKey, publicKey, bits);
}

// The pair carries the card's user key as serial and its user ID as name.
int GenerateForCard(int engine, const char* card, size_t length, CryptKeyHandle* secretKey, CryptKeyHandle* publicKey,
                    int bits) {
  RequireArguments(secretKey, publicKey);
  ClearHandle(secretKey);
  ClearHandle(publicKey);
  const CryptEngine& row = RequireOperation<&CryptEngine::generate>(engine);
  RequireArguments(card);
  const KeyCard read = ReadKeyCard(card, length);
  return GeneratePair(row, engine, read.userKey, read.userId, *secretKey, *publicKey, bits);
}

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_GenKey(int engine, const char* keyCard, int keyCardLength, CryptKeyHandle* secretKey,
                 CryptKeyHandle* publicKey, int bits) {
  return Guarded(
      [&] { return GenerateForCard(engine, keyCard, TextLength(keyCard, keyCardLength), secretKey, publicKey, bits); });
}

int Crypt_GenKeyFromFile(int engine, const char* keyCardPath, CryptKeyHandle* secretKey, CryptKeyHandle* publicKey,
                         int bits) {
  return Guarded([&] {
    ClearHandle(secretKey);
    ClearHandle(publicKey);
    char card[kKeyCardForKeysFileLimit];
    const size_t length = ReadKeyFile(keyCardPath, card, sizeof card);
    return GenerateForCard(engine, card, length, secretKey, publicKey, bits);
  });
}

int Crypt_GenKey2(int engine, uint32_t serial, const char* userId, CryptKeyHandle* secretKey, CryptKeyHandle* publicKey,
                  int bits) {
  return Guarded([&] {
    RequireArguments(userId, secretKey, publicKey);
    ClearHandle(secretKey);
    ClearHandle(publicKey);
    const CryptEngine& row = RequireOperation<&CryptEngine::generate>(engine);
    return GeneratePair(row, engine, serial, userId, *secretKey, *publicKey, bits);
  });
}

}  // extern "C"
