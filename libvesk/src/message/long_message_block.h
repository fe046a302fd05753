#pragma once
// The binary block of a long message, before armoring:
//   1 byte   format (1)
//   2 bytes  k, most significant first
//   k bytes  the session key encrypted with the recipient's public key, leading zeros dropped
//   4 bytes  m, most significant first
//   m bytes  the message in IDEA CFB under the session key

#include <cstddef>
#include <cstdint>

namespace vesk {

inline constexpr uint8_t kLongMessageFormat = 1;

// Where the two parts of a block lie; the pointers point into the block.
struct LongMessageParts {
  const uint8_t* encryptedKey = nullptr;
  size_t keyLength = 0;
  const uint8_t* message = nullptr;
  size_t messageLength = 0;
};

size_t LongMessageBlockSize(size_t keyLength, size_t messageLength);

// Writes the whole block into `block` (LongMessageBlockSize bytes) and returns the offset of the
// message, which the caller then encrypts in place.
size_t WriteLongMessageBlock(uint8_t* block, const uint8_t* encryptedKey, size_t keyLength, const uint8_t* message,
                             size_t messageLength);

// Raises VeskError: CRYPT_ERR_ALGORITHM for another format byte, CRYPT_ERR_FORMAT when the
// block ends before the lengths it states. Bytes after the message are ignored.
LongMessageParts ReadLongMessageBlock(const uint8_t* block, size_t length);

}  // namespace vesk
