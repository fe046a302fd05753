#include "libvesk/src/format/crc24.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vesk {
namespace {

const uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(Crc24, MatchesTheOpenPgpCheckValue) {
  // RFC 4880's CRC-24 over "123456789" is 0x21CF02.
  EXPECT_EQ(Crc24Bitwise(kCrc24Init, Bytes("123456789"), 9), 0x21CF02u);
  EXPECT_EQ(Crc24Bitwise(kCrc24Init, nullptr, 0), kCrc24Init);
}

TEST(Crc24, TableEntriesAreTheBitwiseRemainders) {
  Crc24Table table;
  table.Build();
  for (uint32_t byte = 0; byte < 256; ++byte) {
    const auto value = static_cast<uint8_t>(byte);
    EXPECT_EQ(table.entries()[byte], Crc24Bitwise(0, &value, 1)) << "entry " << byte;
  }
}

TEST(Crc24, TableAndBitwiseFormsAgree) {
  Crc24Table table;
  table.Build();
  uint8_t data[1000];
  for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 3));
  for (const size_t length : {0u, 1u, 2u, 3u, 64u, 999u, 1000u}) {
    EXPECT_EQ(table.Update(kCrc24Init, data, length), Crc24Bitwise(kCrc24Init, data, length)) << "length " << length;
  }
}

// This program never calls Crypt_Initialize: the library's own table must be ready anyway, so
// key cards handled before initialisation still carry the right checksum.
TEST(Crc24, LibraryTableIsReadyBeforeInitialisation) {
  EXPECT_EQ(LibraryCrc24Table().Update(kCrc24Init, Bytes("123456789"), 9), 0x21CF02u);
}

}  // namespace
}  // namespace vesk
