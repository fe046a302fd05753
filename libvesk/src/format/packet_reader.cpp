/*
 * Walks a packet sequence and hands each body to the parser for its tag, filling only the targets
 * the caller supplied. Each body gets its own stream bounded by its length, so a body parser
 * cannot run into the next packet.
 */
#include "libvesk/src/format/packet_reader.h"

#include "libvesk/src/format/buffer_stream.h"
#include "libvesk/src/format/key_packet.h"
#include "libvesk/src/format/packet_framing.h"
#include "libvesk/src/format/signature_packet.h"

#include <cstring>

namespace vesk {

namespace {

void CopyUserId(const uint8_t* body, size_t length, const PacketReadTargets& targets) {
  if (targets.userId == nullptr || targets.userIdCapacity == 0) return;
  // One byte is reserved for the zero: a capacity of 8 keeps at most 7 bytes. The test above stops
  // a capacity of 0 from wrapping here.
  const size_t kept = length < targets.userIdCapacity - 1 ? length : targets.userIdCapacity - 1;
  std::memcpy(targets.userId, body, kept);
  targets.userId[kept] = '\0';
}

void ReadPacketBody(const PacketHeader& header, size_t packetStart, BufferStream& body,
                    const PacketReadTargets& targets) {
  switch (header.tag) {
    case kTagSignature:
      if (targets.signature != nullptr) ReadSignatureBody(body, *targets.signature);
      break;
    case kTagSecretKey:
    case kTagPublicKey:
      // Recorded even when no key target is given, so a caller can locate a key without parsing
      // it.
      if (targets.keyLocation != nullptr) {
        *targets.keyLocation = {packetStart, header.headerLength + header.bodyLength};
      }
      if (targets.key != nullptr) {
        ReadKeyPacketBody(body, header.tag, targets.passphrase, *targets.key);
      }
      break;
    case kTagUserId: CopyUserId(body.Data(), header.bodyLength, targets); break;
    // Trust packets and unknown tags are passed over without an error.
    default: break;
  }
}

}  // namespace

void ReadPackets(const uint8_t* data, size_t length, const PacketReadTargets& targets) {
  BufferStream stream = BufferStream::ForReading(data, length);
  while (stream.Remaining() > 0) {
    const size_t packetStart = stream.Position();
    const PacketHeader header = ReadPacketHeader(stream);
    BufferStream body = BufferStream::ForReading(stream.PointerAtPosition(), header.bodyLength);
    ReadPacketBody(header, packetStart, body, targets);
    // The outer stream still stands at the start of the body, so this skips all of it, however
    // much the parser read.
    stream.Seek(static_cast<long long>(header.bodyLength), BufferStream::Origin::Current);
  }
}

}  // namespace vesk
