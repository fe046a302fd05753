#include "libvesk/src/engine/system_key_parts.h"

#include "libvesk/src/crypto/rsa_keygen.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace vesk {

namespace {

constexpr uint8_t kSha256Prefix[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

std::atomic<unsigned long> containerCounter{0};

}  // namespace

void NewContainerName(uint32_t serial, unsigned thread, char (&name)[kContainerNameSize]) {
  std::snprintf(name, sizeof name, "halcy-%lu-%lu%u", static_cast<unsigned long>(serial), ++containerCounter, thread);
}

void HandedOutKeys::Add(const void* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.insert(key);
}

void HandedOutKeys::Remove(const void* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.erase(key);
}

bool HandedOutKeys::Knows(const void* key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.count(key) != 0;
}

HandedOutKeys& SystemKeyObjects() {
  static auto* objects = new HandedOutKeys;  // outlives handles closed during exit
  return *objects;
}

size_t RecordBlockSize(const KeyRecord& record) {
  if (record.bits == 0) return 0;
  const size_t block = (record.bits + 7u) / 8u;
  return block > sizeof record.n ? 0 : block;
}

bool CompleteFromRecord(const KeyRecord& record, RsaPrivateKey& full) {
  full.bits = record.bits;
  std::memcpy(full.modulus, record.n, sizeof full.modulus);
  std::memcpy(full.publicExponent, record.e, sizeof full.publicExponent);
  std::memcpy(full.exponent, record.d, sizeof full.exponent);
  std::memcpy(full.prime[0], record.q, sizeof full.prime[0]);
  std::memcpy(full.prime[1], record.p, sizeof full.prime[1]);
  std::memcpy(full.coefficient, record.u + (sizeof record.u - sizeof full.coefficient), sizeof full.coefficient);
  return CompletePrivateKey(full);
}

SystemHash PickSystemHash(const uint8_t*& digest, size_t& length) {
  if (length == sizeof kSha256Prefix + 32 && std::memcmp(digest, kSha256Prefix, sizeof kSha256Prefix) == 0) {
    digest += sizeof kSha256Prefix;
    length = 32;
    return SystemHash::kSha256;
  }
  if (length < 16) return SystemHash::kNone;
  digest += length - 16;
  length = 16;
  return SystemHash::kMd5;
}

}  // namespace vesk
