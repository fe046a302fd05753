#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// A key card names the owner (user ID) and the serial (user key) of a key pair still to be
// generated, protected by a CRC-24 checksum.
inline constexpr size_t kKeyCardUserIdLength = 20;

struct KeyCard {
  uint32_t userKey = 0;
  char userId[kKeyCardUserIdLength + 1] = {};
};

// The card text, "=" and four checksum characters, then a zero byte. Characters written, or 0
// when the output cannot hold them all.
int WriteKeyCard(char* output, size_t outputSize, const char* userId, uint32_t userKey);

// Reads a card up to its first zero byte. Raises CRYPT_ERR_KEY_CARD for anything off the form
// or a checksum that does not match.
KeyCard ReadKeyCard(const char* text, size_t length);

}  // namespace vesk
