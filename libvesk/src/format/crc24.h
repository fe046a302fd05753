#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk {

// The OpenPGP CRC-24: most significant bit first, no final inversion.
inline constexpr uint32_t kCrc24Init = 0xB704CE;
inline constexpr uint32_t kCrc24Generator = 0x864CFB;

// Bit by bit; needs no table, so it works before the library is initialised.
uint32_t Crc24Bitwise(uint32_t crc, const uint8_t* data, size_t length);

// The byte-at-a-time table, built once at Crypt_Initialize.
class Crc24Table {
 public:
  void Build();
  uint32_t Update(uint32_t crc, const uint8_t* data, size_t length) const;
  const std::array<uint32_t, 256>& entries() const { return entries_; }

 private:
  std::array<uint32_t, 256> entries_{};
};

// The library's table, built on first use (and again, identically, at Crypt_Initialize).
Crc24Table& LibraryCrc24Table();

}  // namespace vesk
