/*
 * Turns a key held by an engine into the text of a key file. Both exports take the same path: the
 * engine fills a KeyRecord, DescribeKey adds the common fields, WriteArmoredPackets writes and
 * armors the packets, and KeyEnvelope wraps the armor for WriteEnvelope. The name must be settled
 * before the packets, the check value and the certification are made, because all of them use it.
 * Negative results of the engine or of signing are returned unchanged, while failed armoring is
 * thrown.
 */
#include "libvesk/src/keys/key_export.h"

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/core/library_state.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/crypto/wipe.h"
#include "libvesk/src/engine/engine_table.h"
#include "libvesk/src/format/envelope.h"
#include "libvesk/src/format/packet_writer.h"
#include "libvesk/src/format/radix64.h"
#include "libvesk/src/keys/check_value.h"
#include "libvesk/src/keys/key_handle.h"
#include "libvesk/src/sign/signature.h"

#include <cstring>

namespace vesk {

namespace {

constexpr size_t kKeyPacketSpace = 2048;
constexpr size_t kRandomBlockSize = 8;
constexpr uint16_t kKeyVersion = 3;
constexpr int kEnvelopeVersion = 1;

// The record fields every export sets besides the engine's numbers. The name is the one a
// reader takes from the envelope: at most 20 characters, trailing spaces removed. The user ID,
// the check value and a certification all see that name, so a certification still verifies
// when the key is read back.
void DescribeKey(KeyRecord& record, uint16_t tag, const CryptKeyHandle& key) {
  record.version = kKeyVersion;
  record.tag = tag;
  record.serial = key.serial;
  SetRecordName(record, key.name);
  // The spaces are overwritten with zeros one by one, since the check value also runs over the
  // bytes after the name. A name of spaces alone becomes empty.
  for (size_t end = std::strlen(record.name); end > 0 && record.name[end - 1] == ' '; --end) {
    record.name[end - 1] = '\0';
  }
  record.algorithm = kAlgorithmRsa;
}

// Packets and their armor, both of which may hold a secret key in clear.
struct ArmoredPackets {
  WipedBuffer packets{kKeyPacketSpace};
  size_t packetLength = 0;
  // A full packet buffer of 2048 bytes armors to 683 groups, 43 line ends and the checksum with
  // its zero: 2732 + 86 + 6 = 2824 characters, which 4096 can hold.
  WipedBuffer armor{kSecretKeyExportSpace};
  int armorLength = 0;
  // Where the key packet lies within the packets; the certification signs this stretch and not the
  // whole sequence.
  PacketLocation keyPacket;
};

void WriteArmoredPackets(const KeyPacketSource& source, ArmoredPackets& out) {
  out.packetLength = WriteKeyPackets(out.packets.data(), out.packets.size(), source, &out.keyPacket);
  out.armorLength = Armor(out.packets.data(), out.packetLength, out.armor.chars(), out.armor.size());
  if (out.armorLength < 0) throw VeskError(CRYPT_ERR_ENCODE);
}

EnvelopeRecord KeyEnvelope(const char* type, const KeyRecord& record, const ArmoredPackets& packets) {
  EnvelopeRecord envelope;
  envelope.version = kEnvelopeVersion;
  // Copies the full size of the field whatever the length of the string, so type must point to at
  // least that many bytes.
  std::memcpy(envelope.type, type, sizeof envelope.type);
  SetEnvelopeName(envelope.name1, record.name);
  envelope.serial1 = record.serial;
  // Borrowed and not copied: the packets must live until the envelope has been written.
  envelope.text = reinterpret_cast<const char*>(packets.armor.data());
  envelope.textLength = packets.armorLength;
  envelope.plainLength = static_cast<int>(packets.packetLength);
  return envelope;
}

// Eight bytes from the engine, when it has a generator and it serves them.
size_t DrawRandomBlock(const CryptEngine& row, uint8_t (&block)[kRandomBlockSize]) {
  if (row.random == nullptr) return 0;
  // A short draw counts as none, so the caller sees either 8 or 0 and never a partly filled block
  // as usable.
  return row.random(block, sizeof block) == static_cast<int>(sizeof block) ? sizeof block : 0;
}

// The certification of class 16, always MD5, over the key packet and the owner's name.
int Certify(const ArmoredPackets& packets, const KeyRecord& record, const CryptKeyHandle& certifier, char* output,
            size_t outputSize) {
  SignRequest request;
  // CheckCertification in key_reading.cpp builds its request from the same stretch and name. A
  // change to what is signed here must be made there too, or certified keys stop verifying.
  request.data = packets.packets.data() + packets.keyPacket.offset;
  request.length = packets.keyPacket.length;
  request.key = &certifier;
  request.output = output;
  request.outputSize = static_cast<int>(outputSize);
  request.userId = record.name;
  request.engine = &RequirePresentEngine(certifier.engine);
  request.hashChoice = CRYPT_HASH_MD5;
  return MakeSignature(request);
}

}  // namespace

int ExportSecretKeyText(char* output, size_t outputSize, const char* passphrase, const CryptKeyHandle& key) {
  const CryptEngine& row = RequireOperation<&CryptEngine::export_secret>(key.engine);
  KeyRecord record{};
  // Set up before the engine fills the record, so that every way out, the early return below
  // included, wipes the secret numbers.
  WipeOnExit<KeyRecord> wipeRecord(record);
  const int exported = row.export_secret(record, key);
  if (exported < 0) return exported;
  // Comes after the engine's call, so these fields stand over whatever the engine left in them.
  DescribeKey(record, kTagSecretKey, key);
  record.created = Library().now();
  record.check = 0;

  uint8_t randomBlock[kRandomBlockSize] = {};
  WipeOnExit<uint8_t[kRandomBlockSize]> wipeBlock(randomBlock);
  KeyPacketSource source;
  source.key = &record;
  source.passphrase = passphrase;
  source.userId = record.name;
  source.randomBlock = randomBlock;
  source.randomLength = DrawRandomBlock(row, randomBlock);
  ArmoredPackets packets;
  WriteArmoredPackets(source, packets);
  const EnvelopeRecord envelope = KeyEnvelope(kTypeSecretKeyFile, record, packets);
  return WriteEnvelope(output, outputSize, &envelope);
}

int ExportPublicKeyText(char* output, size_t outputSize, const CryptKeyHandle& key, const CryptKeyHandle* certifier) {
  const CryptEngine& row = RequireOperation<&CryptEngine::export_public>(key.engine);
  KeyRecord record{};
  const int exported = row.export_public(record, key);
  if (exported < 0) return exported;
  DescribeKey(record, kTagPublicKey, key);
  // A known creation time is kept, so exporting the same key again does not change it; 0 means
  // none is known and the current time is used.
  record.created = key.created != 0 ? key.created : Library().now();
  // Runs over the record's name, so DescribeKey must have cut and trimmed it first.
  record.check = KeyCheckValue(record, CheckStartFor(key.engine));

  KeyPacketSource source;
  source.key = &record;
  source.userId = record.name;
  ArmoredPackets packets;
  WriteArmoredPackets(source, packets);
  EnvelopeRecord envelope = KeyEnvelope(kTypePublicKeyFile, record, packets);

  // Declared outside the block below because the envelope points into it until WriteEnvelope is
  // done.
  char certification[kSignatureWorkingSpace];
  if (certifier != nullptr) {
    const int certified = Certify(packets, record, *certifier, certification, sizeof certification);
    if (certified < 0) return certified;
    SetEnvelopeName(envelope.name2, certifier->name);
    envelope.serial2 = certifier->serial;
    envelope.signature = certification;
    envelope.signatureLength = certified;
  }
  return WriteEnvelope(output, outputSize, &envelope);
}

}  // namespace vesk
