#pragma once

#include "libvesk/src/format/buffer_stream.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

// Old-format packet framing: header byte 10tttt ll, then 1, 2 or 4 length bytes.
struct PacketHeader {
  uint16_t tag = 0;
  size_t headerLength = 0;
  size_t bodyLength = 0;
};

// Reads the header at the stream's position. CRYPT_ERR_STRUCTURE for a header byte without
// bit 7 or with bit 6, length type 3, a cut header, or a body longer than the data left.
PacketHeader ReadPacketHeader(BufferStream& stream);

// Header (length type 0 for trust and user ID packets, else 1 or 2 by size) and body.
void WritePacket(BufferStream& stream, uint16_t tag, const uint8_t* body, size_t bodyLength);

// Bits of a big-endian number counted from its first non-zero bit; 0 for zero.
uint16_t NumberBitCount(const uint8_t* bigEndian, size_t length);

// Multi-precision number: 16-bit bit count measured from the first non-zero bit, then the
// significant bytes. Zero is the count 0 and no bytes.
void WriteNumber(BufferStream& stream, const uint8_t* bigEndian, size_t length);

// Bytes a number of that bit count occupies.
inline size_t NumberBytes(uint16_t bits) { return (bits + 7u) / 8u; }

// Reads the number's bytes into the end of the field, zeros in front. CRYPT_ERR_LENGTH when
// they do not fit the field.
void ReadNumberInto(BufferStream& stream, uint16_t bits, uint8_t* field, size_t fieldSize);

}  // namespace vesk
