#include "libvesk/src/format/crc24.h"

namespace vesk {

namespace {
constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr uint32_t kTopBit = 0x800000;
}  // namespace

uint32_t Crc24Bitwise(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 16;
    for (int bit = 0; bit < 8; ++bit) {
      const bool carry = (crc & kTopBit) != 0;
      crc = (crc << 1) & kMask24;
      if (carry) crc ^= kCrc24Generator;
    }
  }
  return crc & kMask24;
}

// Entry i is the remainder of i * x^16; entries 2i and 2i+1 follow from entry i shifted once,
// the generator folded into whichever of the two has the shifted-out bit cancelled.
void Crc24Table::Build() {
  entries_[0] = 0;
  entries_[1] = kCrc24Generator;
  for (size_t i = 1; i < 128; ++i) {
    const uint32_t shifted = (entries_[i] << 1) & kMask24;
    const bool topSet = (entries_[i] & kTopBit) != 0;
    entries_[2 * i] = topSet ? shifted ^ kCrc24Generator : shifted;
    entries_[2 * i + 1] = topSet ? shifted : shifted ^ kCrc24Generator;
  }
}

uint32_t Crc24Table::Update(uint32_t crc, const uint8_t* data, size_t length) const {
  for (size_t i = 0; i < length; ++i) {
    crc = (crc << 8) ^ entries_[((crc >> 16) ^ data[i]) & 0xFF];
  }
  return crc & kMask24;
}

// Built on first use as well as at Crypt_Initialize, so that a key card written or read before
// initialisation still gets the right checksum.
Crc24Table& LibraryCrc24Table() {
  static Crc24Table table = [] {
    Crc24Table built;
    built.Build();
    return built;
  }();
  return table;
}

}  // namespace vesk
