/*
 * Checks the binary packet layer byte by byte: signature packets written from a SignatureRecord,
 * the same bytes read back, and damaged copies that must give a particular error code.
 * kSignaturePackets is the common reference, and SampleSignature is the record that must produce
 * it. The lower tests cover user IDs, key location and the header forms that depend on body
 * length. Errors in this layer are thrown as VeskError, so ReadCode turns them into codes for
 * comparison.
 */
#include "libvesk/include/vesk.h"
#include "libvesk/src/core/vesk_error.h"
#include "libvesk/src/format/buffer_stream.h"
#include "libvesk/src/format/packet_framing.h"
#include "libvesk/src/format/packet_reader.h"
#include "libvesk/src/format/packet_writer.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// Other exception types pass through and fail the test. Whatever was read before an error may
// already be in the targets.
int ReadCode(const Bytes& data, const PacketReadTargets& targets) {
  try {
    ReadPackets(data.data(), data.size(), targets);
    return CRYPT_OK;
  } catch (const VeskError& error) {
    return error.code();
  }
}

// The class, serial, time and bit count fields stay zero here. The expected bytes still contain
// them, so the writer has to take the first three from the trailer and count the bits of value
// itself. In the trailer 00 00 04 D2 is 4 * 256 + 210 = 1234.
SignatureRecord SampleSignature() {
  SignatureRecord record{};
  record.version = 3;
  record.trailerLength = 9;
  const uint8_t trailer[9] = {0x01, 0x00, 0x00, 0x04, 0xD2, 0x5F, 0x5E, 0x10, 0x00};
  std::memcpy(record.trailer, trailer, sizeof trailer);
  record.publicKeyAlgorithm = 1;
  record.hashAlgorithm = 1;
  record.quickCheck[0] = 0xAB;
  record.quickCheck[1] = 0xCD;
  // Numbers are big-endian and right-aligned in the 256-byte array. The leading 01 adds one bit to
  // the 16 below it, which makes 17.
  record.value[253] = 0x01;  // 17 significant bits: 01 80 01
  record.value[254] = 0x80;
  record.value[255] = 0x01;
  return record;
}

// Header 0x89 (tag 2, two length bytes), body, then the trust packet B0 01 C7.
const Bytes kSignaturePackets = {0x89, 0x00, 0x14,                                      // tag 2, 20 bytes
                                 0x03, 0x09,                                            // version, trailer length
                                 0x01, 0x00, 0x00, 0x04, 0xD2, 0x5F, 0x5E, 0x10, 0x00,  // class, serial 1234, created
                                 0x01, 0x01, 0xAB, 0xCD,                                // RSA, MD5, quick check
                                 0x00, 0x11, 0x01, 0x80, 0x01,                          // 17-bit number
                                 0xB0, 0x01, 0xC7};                                     // trust packet

TEST(SignaturePackets, AreWrittenByteForByte) {
  uint8_t out[64];
  const size_t written = WriteSignaturePackets(out, sizeof out, SampleSignature());
  EXPECT_EQ(Bytes(out, out + written), kSignaturePackets);
}

TEST(SignaturePackets, FailWithMemoryWhenTheOutputIsShort) {
  uint8_t out[64];
  try {
    // The limit is 25 of the 26 bytes, so the last byte of the trust packet is what does not fit.
    WriteSignaturePackets(out, kSignaturePackets.size() - 1, SampleSignature());
    FAIL() << "no error";
  } catch (const VeskError& error) {
    EXPECT_EQ(error.code(), CRYPT_ERR_MEMORY);
  }
}

TEST(SignaturePackets, ReadBackIntoTheRecord) {
  SignatureRecord record{};
  PacketReadTargets targets;
  targets.signature = &record;
  ASSERT_EQ(ReadCode(kSignaturePackets, targets), CRYPT_OK);
  EXPECT_EQ(record.version, 3);
  EXPECT_EQ(record.signatureClass, 1);
  EXPECT_EQ(record.signerSerial, 1234u);
  EXPECT_EQ(record.created, 0x5F5E1000u);
  EXPECT_EQ(record.bits, 17);
  EXPECT_EQ(record.hashAlgorithm, 1);
  const SignatureRecord sample = SampleSignature();
  // Comparing the whole array also checks that the unused bytes in front are zero and the number
  // sits at the end.
  EXPECT_EQ(0, std::memcmp(record.value, sample.value, sizeof record.value));
}

struct DamagedPackets {
  const char* name;
  Bytes data;
  int expected;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const DamagedPackets& c, std::ostream* os) { *os << c.name; }

class DamagedPacketCases : public ::testing::TestWithParam<DamagedPackets> {};

TEST_P(DamagedPacketCases, GiveTheirCode) {
  SignatureRecord record{};
  PacketReadTargets targets;
  targets.signature = &record;
  EXPECT_EQ(ReadCode(GetParam().data, targets), GetParam().expected);
}

// Offsets used below: 0 is the header, 1 and 2 the body length, 4 the trailer length, 18 and 19
// the bit count of the value. The index must be below 26.
Bytes WithByte(size_t index, uint8_t value) {
  Bytes data = kSignaturePackets;
  data[index] = value;
  return data;
}

// Keeps the first bytes of the reference; length must not exceed its 26 bytes.
Bytes Cut(size_t length) {
  return Bytes(kSignaturePackets.begin(), kSignaturePackets.begin() + static_cast<long>(length));
}

// Damage to the framing gives the structure code, and a field that runs out of its body gives the
// truncated code. Length 0x30 claims 48 bytes where 23 follow. Length 0x10 ends the body after 16
// bytes, in the middle of the bit count. A bit count of 0x20 asks for 4 value bytes where the body
// has 3. In the header byte, 0x09 lacks bit 7, 0xC9 also has bit 6 set, and 0x8B has length type 3
// in its low two bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPacketCases,
    ::testing::Values(DamagedPackets{"empty_sequence", {}, CRYPT_OK},
                      DamagedPackets{"header_without_bit7", WithByte(0, 0x09), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"new_format_header", WithByte(0, 0xC9), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"length_type_3", WithByte(0, 0x8B), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"length_past_data", WithByte(2, 0x30), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"cut_header", Cut(2), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"body_shorter_than_fields", WithByte(2, 0x10), CRYPT_ERR_TRUNCATED},
                      DamagedPackets{"trailer_over_32", WithByte(4, 33), CRYPT_ERR_STRUCTURE},
                      DamagedPackets{"value_2049_bits",
                                     [] {
                                       // 0x0801 is 2049, one bit more than the 256-byte value
                                       // array can hold.
                                       Bytes d = WithByte(18, 0x08);
                                       d[19] = 0x01;
                                       return d;
                                     }(),
                                     CRYPT_ERR_LENGTH},
                      DamagedPackets{"value_0_bits",
                                     [] {
                                       // A number of no bits is refused as a signature value,
                                       // although WriteNumber can produce one.
                                       Bytes d = WithByte(18, 0x00);
                                       d[19] = 0x00;
                                       return d;
                                     }(),
                                     CRYPT_ERR_LENGTH},
                      DamagedPackets{"value_longer_than_body", WithByte(19, 0x20), CRYPT_ERR_TRUNCATED}),
    halcyra::test::ByCaseName());

TEST(PacketReader, CopiesUserIdsSkipsOthersAndLocatesKeys) {
  const Bytes data = {0xB4, 0x05, 'I',  'v',  'a',  'n', 'a',  // user ID
                      0xB8, 0x02, 0x00, 0x00,                  // tag 14: skipped
                      0x99, 0x00, 0x02, 0x03, 0x00,            // public key packet, 2-byte length
                      0xB4, 0x02, 'P',  'v'};                  // a later user ID wins
  char userId[4];
  PacketLocation location;
  PacketReadTargets targets;
  targets.userId = userId;
  targets.userIdCapacity = sizeof userId;
  targets.keyLocation = &location;
  ASSERT_EQ(ReadCode(data, targets), CRYPT_OK);
  EXPECT_STREQ(userId, "Pv");
  // The user ID takes 7 bytes and the skipped packet 4, so the key packet starts at 11. Its length
  // of 5 includes the three header bytes.
  EXPECT_EQ(location.offset, 11u);
  EXPECT_EQ(location.length, 5u);

  // With no later user ID to replace it, the cut copy of the five-letter name can be seen.
  const Bytes only = {0xB4, 0x05, 'I', 'v', 'a', 'n', 'a'};
  ASSERT_EQ(ReadCode(only, targets), CRYPT_OK);
  EXPECT_STREQ(userId, "Iva");  // capacity - 1 bytes kept
}

TEST(PacketFraming, WritesHeadersAndNumbers) {
  // The three streams below write from the start of the same buffer, so one result must be checked
  // before the next stream writes. It has room for the 65536-byte body and its 5 header bytes.
  uint8_t space[70000];
  BufferStream stream = BufferStream::ForWriting(space, sizeof space);
  const uint8_t trust = 0x87;
  WritePacket(stream, 12, &trust, 1);
  // Leading zero bytes are dropped. 05 has 3 significant bits and FF adds 8, so the count is 11,
  // or 0x0B. The all-zero number further down becomes a count of 0 with no bytes after it.
  const uint8_t number[] = {0x00, 0x00, 0x05, 0xFF};
  WriteNumber(stream, number, sizeof number);
  const uint8_t zero[] = {0x00, 0x00};
  WriteNumber(stream, zero, sizeof zero);
  EXPECT_EQ(Bytes(space, space + stream.Position()), (Bytes{0xB0, 0x01, 0x87, 0x00, 0x0B, 0x05, 0xFF, 0x00, 0x00}));

  static uint8_t body[65536];
  BufferStream large = BufferStream::ForWriting(space, sizeof space);
  // 65536 no longer fits two length bytes, so the header takes four: 0x80 + (2 << 2) + 2 = 0x8A.
  // One byte less still uses two, and tag 6 then gives 0x80 + (6 << 2) + 1 = 0x99.
  WritePacket(large, 2, body, sizeof body);
  EXPECT_EQ(Bytes(space, space + 5), (Bytes{0x8A, 0x00, 0x01, 0x00, 0x00}));
  BufferStream justUnder = BufferStream::ForWriting(space, sizeof space);
  WritePacket(justUnder, 6, body, sizeof body - 1);
  EXPECT_EQ(Bytes(space, space + 3), (Bytes{0x99, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace vesk
