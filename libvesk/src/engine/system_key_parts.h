#pragma once

// What both platforms' system providers share: container names, the record of the key objects
// handed out, the numbers taken from a key record and the choice of hash.

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/crypto/rsa_keys.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

namespace vesk {

constexpr size_t kContainerNameSize = 34;  // at most 33 characters

// A name of its own for each container: the handle's serial, a process-wide count, the thread.
void NewContainerName(uint32_t serial, unsigned thread, char (&name)[kContainerNameSize]);

// The key objects handed out, so that a handle carrying another engine's object is refused,
// not misread.
class HandedOutKeys {
 public:
  void Add(const void* key);
  void Remove(const void* key);
  bool Knows(const void* key) const;

 private:
  mutable std::mutex mutex_;
  std::set<const void*> keys_;
};
HandedOutKeys& SystemKeyObjects();

// The bytes of the record's modulus, or 0 when the record cannot carry a key.
size_t RecordBlockSize(const KeyRecord& record);

// The record's numbers, completed by engine 0's arithmetic with the prime exponents; false when
// they do not make a key.
bool CompleteFromRecord(const KeyRecord& record, RsaPrivateKey& full);

// The hash the provider signs: MD5 takes the last 16 bytes of whatever it is given; a SHA-256
// DigestInfo is signed as SHA-256, so that the signature means what the document says. Moves
// `digest` and `length` to the bytes to sign.
enum class SystemHash { kNone, kMd5, kSha256 };
SystemHash PickSystemHash(const uint8_t*& digest, size_t& length);

}  // namespace vesk
