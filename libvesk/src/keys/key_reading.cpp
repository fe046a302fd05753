/*
 * Opens key files and armored key blocks into a KeyRecord. All three readers let KeyPackets
 * unarmor the text, which also checks its CRC, and then parse the packets into the record. The two
 * file readers first take an envelope of the right type and at the end set the record's name from
 * it; ReadKeyBlock has no envelope and takes the name from the packets. Failures are thrown, and
 * the record may already be filled by then, as when a certification does not verify.
 */
#include "libvesk/src/keys/key_reading.h"

#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/envelope.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/radix64.h"
#include "libvesk/src/keys/envelope_walk.h"
#include "libvesk/src/keys/key_handle.h"
#include "libvesk/src/sign/signature.h"

#include <cstring>
#include <string_view>

namespace vesk {

namespace {

// Room for the packets of a 2048-bit secret key and its user ID.
constexpr size_t kKeyPacketSpace = 2048;

// Unarmored key packets; they may hold a secret key in clear.
class KeyPackets {
 public:
  KeyPackets(const char* armored, size_t length) : bytes_(kKeyPacketSpace) {
    const int decoded = Unarmor(armored, length, bytes_.data(), bytes_.size());
    // A wrong checksum and packets too large for the buffer both end here, under the same code.
    if (decoded < 0) throw VeskError(CRYPT_ERR_DECODE);
    length_ = static_cast<size_t>(decoded);
  }

  // A sequence without a key packet holds nothing to open.
  void Read(PacketReadTargets targets) const {
    ReadPackets(bytes_.data(), length_, targets);
    // Tag 0 is taken to mean that no key packet was read.
    if (targets.key->tag == 0) throw VeskError(CRYPT_ERR_KEY_UNUSABLE);
  }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  WipedBuffer bytes_;
  size_t length_ = 0;
};

// Key certification: signature over the key packet as written and the owner's name.
void CheckCertification(const EnvelopeRecord& envelope, const KeyPackets& packets, const PacketLocation& keyPacket,
                        const CryptKeyHandle& certifier) {
  // Naming a certifier makes the certification mandatory: a key without one is refused like a key
  // with a bad one.
  if (envelope.signatureLength == 0) throw VeskError(CRYPT_ERR_BAD_SIGNATURE);
  CheckRequest request;
  request.data = packets.data() + keyPacket.offset;
  request.length = keyPacket.length;
  request.block = envelope.signature;
  request.blockLength = envelope.signatureLength;
  request.key = &certifier;
  request.userId = envelope.name1;
  request.engine = &RequirePresentEngine(certifier.engine);
  const int checked = CheckSignature(request);
  if (checked != CRYPT_OK) throw VeskError(checked);
}

bool IsWanted(const EnvelopeRecord& envelope, uint32_t serial) {
  // Serial 0 matches any public key envelope, so the first one in the text is taken.
  return std::string_view(envelope.type) == kTypePublicKeyFile && (serial == 0 || envelope.serial1 == serial);
}

}  // namespace

void ReadSecretKeyText(const char* text, size_t length, const char* passphrase, KeyRecord& record) {
  EnvelopeRecord envelope;
  const int read = ReadEnvelope(text, length, &envelope);
  if (read < 0) throw VeskError(read);
  // A result of 0 is reported in the same way as an envelope of another type.
  if (read == 0 || std::string_view(envelope.type) != kTypeSecretKeyFile) {
    throw VeskError(CRYPT_ERR_DOC_TYPE);
  }
  const KeyPackets packets(envelope.text, static_cast<size_t>(envelope.textLength));
  PacketReadTargets targets;
  targets.key = &record;
  targets.passphrase = passphrase;
  packets.Read(targets);
  // Must follow the packets, so that the envelope's name is the one that stays.
  SetRecordName(record, envelope.name1);
}

void ReadKeyBlock(const char* block, size_t length, const char* passphrase, KeyRecord& record) {
  if (block == nullptr) throw VeskError(CRYPT_ERR_ARGS);
  const KeyPackets packets(block, length);
  PacketReadTargets targets;
  targets.key = &record;
  targets.passphrase = passphrase;
  targets.userId = record.name;
  targets.userIdCapacity = kEnvelopeNameLength + 1;
  packets.Read(targets);
}

void ReadPublicKeyText(const char* text, size_t length, uint32_t serial, const CryptKeyHandle* certifier,
                       KeyRecord& record) {
  EnvelopeWalk walk(text, length);
  // The search stops at the first match, so a later envelope with the same serial is not looked
  // at. An unreadable envelope ends the walk, and a key behind it counts as not found.
  bool found = false;
  while (!found && walk.Next()) found = IsWanted(walk.envelope(), serial);
  if (!found) throw VeskError(CRYPT_ERR_KEY_NOT_FOUND);
  // Refers to the walk's own record, which another call of Next would overwrite.
  const EnvelopeRecord& envelope = walk.envelope();

  const KeyPackets packets(envelope.text, static_cast<size_t>(envelope.textLength));
  PacketLocation keyPacket;
  PacketReadTargets targets;
  targets.key = &record;
  // The location is needed because the certification covers the key packet alone and not the
  // packets around it.
  targets.keyLocation = &keyPacket;
  packets.Read(targets);
  if (certifier != nullptr) CheckCertification(envelope, packets, keyPacket, *certifier);
  SetRecordName(record, envelope.name1);
}

}  // namespace vesk
