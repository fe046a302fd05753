/*
 * Writes signature and key packet sequences into a caller's buffer. Signature and key bodies are
 * first assembled in temporary space, because the header in front of a body needs its length;
 * trust and user ID packets are framed directly.
 */
#include "libvesk/src/format/packet_writer.h"

#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/format/buffer_stream.h"
#include "libvesk/src/format/key_packet.h"
#include "libvesk/src/format/packet_framing.h"
#include "libvesk/src/format/signature_packet.h"

#include <cstring>

namespace vesk {

namespace {

// Assembles a body in working space, then frames it into the output.
template <typename BodyWriter>
void WriteAssembledPacket(BufferStream& output, uint16_t tag, BodyWriter&& writeBody) {
  // A body may hold secret numbers, hence a wiped buffer. One longer than this space raises
  // CRYPT_ERR_MEMORY, however large the output is.
  WipedBuffer space(kPacketWorkingSpace);
  BufferStream body = BufferStream::ForWriting(space.data(), space.size());
  writeBody(body);
  WritePacket(output, tag, space.data(), body.EndOfData());
}

void WriteTrust(BufferStream& output, uint8_t trust) { WritePacket(output, kTagTrust, &trust, 1); }

}  // namespace

size_t WriteSignaturePackets(uint8_t* output, size_t outputSize, const SignatureRecord& record) {
  BufferStream stream = BufferStream::ForWriting(output, outputSize);
  WriteAssembledPacket(stream, kTagSignature, [&](BufferStream& body) { WriteSignatureBody(body, record); });
  WriteTrust(stream, kTrustAfterSignature);
  return stream.EndOfData();
}

size_t WriteKeyPackets(uint8_t* output, size_t outputSize, const KeyPacketSource& source, PacketLocation* keyLocation) {
  // The source must have a key; it is dereferenced unchecked.
  const KeyRecord& key = *source.key;
  const bool isPublic = key.tag == kTagPublicKey;
  BufferStream stream = BufferStream::ForWriting(output, outputSize);
  const size_t keyStart = stream.Position();
  WriteAssembledPacket(stream, key.tag, [&](BufferStream& body) {
    WriteKeyPacketBody(body, key, source.passphrase, source.randomBlock, source.randomLength);
  });
  // Measured before any further packet is written, so the location covers the key packet alone.
  if (keyLocation != nullptr) *keyLocation = {keyStart, stream.Position() - keyStart};
  if (isPublic) WriteTrust(stream, kTrustAfterPublicKey);
  if (source.userId != nullptr) {
    // The terminating zero is not stored. WritePacket refuses a user ID of more than 255 bytes.
    WritePacket(stream, kTagUserId, reinterpret_cast<const uint8_t*>(source.userId), std::strlen(source.userId));
    if (isPublic) WriteTrust(stream, kTrustAfterUserId);
  }
  return stream.EndOfData();
}

}  // namespace vesk
