/*
 * Writes and reads the body of a signature packet, both in the same field order, so a change on
 * one side needs its match on the other. The trailer travels as raw bytes behind its own length.
 * Writing takes it as it stands and does not look at the class, serial or time fields, while
 * reading picks these out of it.
 */
#include "libvesk/src/format/signature_packet.h"

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/packet_framing.h"

namespace vesk {

namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

void WriteSignatureBody(BufferStream& body, const SignatureRecord& record) {
  // Checked before the first byte goes out, so a refused record adds nothing to the body.
  if (record.trailerLength > kMaxTrailerLength) throw VeskError(CRYPT_ERR_STRUCTURE);
  body.WriteByte(static_cast<uint8_t>(record.version));
  body.WriteByte(static_cast<uint8_t>(record.trailerLength));
  body.WriteBytes(record.trailer, record.trailerLength);
  body.WriteByte(static_cast<uint8_t>(record.publicKeyAlgorithm));
  body.WriteByte(static_cast<uint8_t>(record.hashAlgorithm));
  body.WriteBytes(record.quickCheck, sizeof record.quickCheck);
  WriteNumber(body, record.value, sizeof record.value);
}

void ReadSignatureBody(BufferStream& body, SignatureRecord& record) {
  record.version = body.ReadByte();
  const uint8_t trailerLength = body.ReadByte();
  if (trailerLength > kMaxTrailerLength) throw VeskError(CRYPT_ERR_STRUCTURE);
  record.trailerLength = trailerLength;
  body.ReadBytes(record.trailer, trailerLength);
  // Byte 0 is the class, bytes 1 to 4 the serial, 5 to 8 the time. A shorter trailer is no error:
  // the fields it does not reach keep what the record held.
  if (trailerLength >= 1) record.signatureClass = record.trailer[0];
  if (trailerLength >= 5) record.signerSerial = BigEndian32(record.trailer + 1);
  if (trailerLength >= 9) record.created = BigEndian32(record.trailer + 5);
  record.publicKeyAlgorithm = body.ReadByte();
  record.hashAlgorithm = body.ReadByte();
  body.ReadBytes(record.quickCheck, sizeof record.quickCheck);
  const uint16_t bits = body.ReadUint16();
  if (bits == 0 || bits > kMaxModulusBits) throw VeskError(CRYPT_ERR_LENGTH);
  record.bits = bits;
  ReadNumberInto(body, bits, record.value, sizeof record.value);
}

}  // namespace vesk
