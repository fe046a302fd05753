/*
 * Translates packet headers and multi-precision numbers between their stored form and plain
 * values. Headers carry the body length in front, so the reader can check it against the data left
 * and the writer needs the finished body. Numbers live in fixed-size big-endian fields and lose
 * their leading zeros when written, which ReadNumberInto puts back.
 */
#include "libvesk/src/format/packet_framing.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/vesk_error.h"

#include <cstring>

namespace vesk {

namespace {

constexpr uint8_t kHeaderMark = 0x80;
constexpr uint8_t kNewFormatBit = 0x40;

size_t LengthBytes(uint8_t lengthType) {
  switch (lengthType) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: throw VeskError(CRYPT_ERR_STRUCTURE);
  }
}

}  // namespace

PacketHeader ReadPacketHeader(BufferStream& stream) {
  const uint8_t first = stream.ReadByte();
  if ((first & kHeaderMark) == 0 || (first & kNewFormatBit) != 0) {
    throw VeskError(CRYPT_ERR_STRUCTURE);
  }
  const size_t lengthBytes = LengthBytes(first & 0x03);
  // Without this test a cut header would surface as CRYPT_ERR_TRUNCATED from ReadByte.
  if (stream.Remaining() < lengthBytes) throw VeskError(CRYPT_ERR_STRUCTURE);
  size_t bodyLength = 0;
  // Most significant byte first: 0x01 0x2C gives 300.
  for (size_t i = 0; i < lengthBytes; ++i) bodyLength = bodyLength << 8 | stream.ReadByte();
  if (bodyLength > stream.Remaining()) throw VeskError(CRYPT_ERR_STRUCTURE);
  // A first byte of 0x99 yields tag 6 and length type 1, hence a header of 3 bytes.
  return PacketHeader{static_cast<uint16_t>(first >> 2 & 0x0F), 1 + lengthBytes, bodyLength};
}

void WritePacket(BufferStream& stream, uint16_t tag, const uint8_t* body, size_t bodyLength) {
  uint8_t lengthType = 0;
  if (tag == kTagTrust || tag == kTagUserId) {
    // These packets have a single length byte, so 255 is the longest body.
    if (bodyLength > 0xFF) throw VeskError(CRYPT_ERR_STRUCTURE);
  } else {
    // Small bodies still take two length bytes; four are used from 65536 up.
    lengthType = bodyLength < 0x10000 ? 1 : 2;
  }
  stream.WriteByte(static_cast<uint8_t>(kHeaderMark | (tag & 0x0F) << 2 | lengthType));
  switch (lengthType) {
    case 0: stream.WriteByte(static_cast<uint8_t>(bodyLength)); break;
    case 1: stream.WriteUint16(static_cast<uint16_t>(bodyLength)); break;
    default: stream.WriteUint32(static_cast<uint32_t>(bodyLength)); break;
  }
  stream.WriteBytes(body, bodyLength);
}

uint16_t NumberBitCount(const uint8_t* bigEndian, size_t length) {
  size_t first = 0;
  while (first < length && bigEndian[first] == 0) ++first;
  if (first == length) return 0;
  // For 00 01 FF the first non-zero byte is at index 1 with one significant bit, giving 1 * 8 + 1
  // = 9 bits.
  int topBits = 8;
  while ((bigEndian[first] & (1u << (topBits - 1))) == 0) --topBits;
  const size_t bits = (length - first - 1) * 8 + static_cast<size_t>(topBits);
  if (bits > 0xFFFF) throw VeskError(CRYPT_ERR_LENGTH);
  return static_cast<uint16_t>(bits);
}

void WriteNumber(BufferStream& stream, const uint8_t* bigEndian, size_t length) {
  const uint16_t bits = NumberBitCount(bigEndian, length);
  stream.WriteUint16(bits);
  const size_t bytes = NumberBytes(bits);
  stream.WriteBytes(bigEndian + (length - bytes), bytes);
}

void ReadNumberInto(BufferStream& stream, uint16_t bits, uint8_t* field, size_t fieldSize) {
  const size_t bytes = NumberBytes(bits);
  if (bytes > fieldSize) throw VeskError(CRYPT_ERR_LENGTH);
  // Clears the front so that nothing from an earlier, longer number remains there.
  std::memset(field, 0, fieldSize - bytes);
  stream.ReadBytes(field + (fieldSize - bytes), bytes);
}

}  // namespace vesk
