/*
 * Gives tests their RSA keys by case, read from PEM or freshly generated, and holds them for the
 * rest of the run.
 */
#include "tests/vesk_crypto/test_keys.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "libvesk/src/crypto/rsa_keygen.h"

namespace vesk::test {

const TestKey& GetTestKey(const KeyCase& keyCase) {
  static std::map<std::string, std::unique_ptr<TestKey>> cache;
  // The name alone picks the slot, so cases that share a name share one key. Nothing is erased, so
  // returned references stay good.
  auto& slot = cache[keyCase.name];
  if (!slot) {
    slot = std::make_unique<TestKey>();
    if (keyCase.pem != nullptr) {
      slot->openssl = ReadPemKey(keyCase.pem);
      slot->key = ToVeskKey(slot->openssl.get());
    } else {
      if (!GenerateRsaKey(keyCase.bits, slot->key)) throw std::runtime_error("key generation failed");
      slot->openssl = ToOpenSslKey(slot->key);
    }
    slot->publicKey = PublicPart(slot->key);
  }
  return *slot;
}

std::string KeyCaseName(const KeyCase& keyCase) { return keyCase.name; }

void PrintTo(const KeyCase& keyCase, std::ostream* os) { *os << keyCase.name; }

}  // namespace vesk::test
