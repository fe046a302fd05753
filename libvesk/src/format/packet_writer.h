#pragma once

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/signature_record.h"
#include "libvesk/src/format/packet_reader.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Working space for assembling one packet body.
inline constexpr size_t kPacketWorkingSpace = 2048;

inline constexpr uint8_t kTrustAfterSignature = 0xC7;
inline constexpr uint8_t kTrustAfterPublicKey = 0x87;
inline constexpr uint8_t kTrustAfterUserId = 0x03;

// A signature packet and its trust packet. Bytes written; faults raise VeskError
// (CRYPT_ERR_MEMORY when the output is too small).
size_t WriteSignaturePackets(uint8_t* output, size_t outputSize, const SignatureRecord& record);

// What a key packet sequence is written from.
struct KeyPacketSource {
  const KeyRecord* key = nullptr;  // its tag decides secret or public
  const char* passphrase = nullptr;
  const char* userId = nullptr;  // no user ID packet when null
  const uint8_t* randomBlock = nullptr;
  size_t randomLength = 0;
};

// The key packet (its location reported when asked for), for a public key a trust packet,
// the user ID packet and for a public key a second trust packet. Bytes written.
size_t WriteKeyPackets(uint8_t* output, size_t outputSize, const KeyPacketSource& source, PacketLocation* keyLocation);

}  // namespace vesk
