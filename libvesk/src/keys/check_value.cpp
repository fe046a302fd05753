/*
 * Computes the check value that tells which kind of engine exported a key. The mark lies in the
 * start value alone: CheckStartFor picks it, KeyCheckValue runs the name through the CRC table
 * from there, and IsTokenExport repeats that run with the token start and compares.
 */
#include "libvesk/src/keys/check_value.h"

#include "libvesk/include/vesk.h"

#include <array>

namespace vesk {

namespace {

constexpr size_t kCheckedNameBytes = 20;
constexpr uint16_t kReflectedPolynomial = 0xA001;
// Row 4 is empty in this library, but keys exported from it elsewhere still carry the mark.
constexpr int kOtherTokenEngine = 4;

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit) {
      // The low bit leaves first: 0x80 shifts down to 1 in seven steps, and the eighth makes the
      // entry 0xA001.
      crc = (crc & 1) != 0 ? crc >> 1 ^ kReflectedPolynomial : crc >> 1;
    }
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t CheckStartFor(int engine) {
  return engine == CRYPT_ENGINE_ETOKEN || engine == kOtherTokenEngine ? kCheckStartTokenExport : kCheckStartOther;
}

uint16_t KeyCheckValue(const KeyRecord& record, uint16_t start) {
  static_assert(sizeof record.name >= kCheckedNameBytes);
  uint16_t crc = start;
  for (size_t i = 0; i < kCheckedNameBytes; ++i) {
    const auto byte = static_cast<uint8_t>(record.name[i]);
    crc = static_cast<uint16_t>(crc >> 8 ^ kTable[(crc ^ byte) & 0xFF]);
  }
  return crc;
}

bool IsTokenExport(const KeyRecord& record) { return KeyCheckValue(record, kCheckStartTokenExport) == record.check; }

}  // namespace vesk
