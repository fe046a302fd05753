#pragma once

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/signature_record.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Where a packet lies in its sequence: the offset of its header byte and its whole length.
struct PacketLocation {
  size_t offset = 0;
  size_t length = 0;
};

// What the reader fills; every target is optional. A later packet of the same kind
// overwrites what an earlier one set.
struct PacketReadTargets {
  KeyRecord* key = nullptr;
  const char* passphrase = nullptr;
  SignatureRecord* signature = nullptr;
  char* userId = nullptr;  // receives at most userIdCapacity - 1 bytes and a zero
  size_t userIdCapacity = 0;
  PacketLocation* keyLocation = nullptr;
};

// Reads packets until the data ends; faults raise VeskError (CRYPT_ERR_STRUCTURE for a bad
// header or length, CRYPT_ERR_TRUNCATED for a body shorter than its fields, and the codes of
// the bodies).
void ReadPackets(const uint8_t* data, size_t length, const PacketReadTargets& targets);

}  // namespace vesk
