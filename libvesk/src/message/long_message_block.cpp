#include "libvesk/src/message/long_message_block.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/buffer_stream.h"

namespace vesk {

namespace {

// Format byte, key length and message length come to 7 bytes, so a 128-byte key and a 10-byte
// message make a block of 145.
constexpr size_t kHeaderBytes = 1 + 2 + 4;

// The stream reports a short block as a truncated packet; here the lengths are the fault.
const uint8_t* TakeBytes(BufferStream& stream, size_t count) {
  if (count > stream.Remaining()) throw VeskError(CRYPT_ERR_FORMAT);
  const uint8_t* start = stream.PointerAtPosition();
  stream.Seek(static_cast<long long>(count), BufferStream::Origin::Current);
  return start;
}

template <typename Read>
auto ReadField(BufferStream& stream, size_t width, Read read) {
  if (width > stream.Remaining()) throw VeskError(CRYPT_ERR_FORMAT);
  return read(stream);
}

}  // namespace

size_t LongMessageBlockSize(size_t keyLength, size_t messageLength) { return kHeaderBytes + keyLength + messageLength; }

size_t WriteLongMessageBlock(uint8_t* block, const uint8_t* encryptedKey, size_t keyLength, const uint8_t* message,
                             size_t messageLength) {
  BufferStream stream = BufferStream::ForWriting(block, LongMessageBlockSize(keyLength, messageLength));
  stream.WriteByte(kLongMessageFormat);
  stream.WriteUint16(static_cast<uint16_t>(keyLength));
  stream.WriteBytes(encryptedKey, keyLength);
  stream.WriteUint32(static_cast<uint32_t>(messageLength));
  const size_t messageOffset = stream.Position();
  stream.WriteBytes(message, messageLength);
  return messageOffset;
}

LongMessageParts ReadLongMessageBlock(const uint8_t* block, size_t length) {
  BufferStream stream = BufferStream::ForReading(block, length);
  const uint8_t format = ReadField(stream, 1, [](BufferStream& s) { return s.ReadByte(); });
  if (format != kLongMessageFormat) throw VeskError(CRYPT_ERR_ALGORITHM);
  LongMessageParts parts;
  parts.keyLength = ReadField(stream, 2, [](BufferStream& s) { return s.ReadUint16(); });
  parts.encryptedKey = TakeBytes(stream, parts.keyLength);
  parts.messageLength = ReadField(stream, 4, [](BufferStream& s) { return s.ReadUint32(); });
  parts.message = TakeBytes(stream, parts.messageLength);
  return parts;
}

}  // namespace vesk
