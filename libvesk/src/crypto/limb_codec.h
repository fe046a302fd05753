#pragma once
// Conversion between big-endian byte strings and limb arrays.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

// Reads `len` bytes from the end backwards into `n` limbs, zero-filling the rest.
// Bytes beyond what `n` limbs hold must be zero; returns false otherwise (the limbs are then
// still fully written with the low part).
bool DecodeBigEndian(const uint8_t* bytes, size_t len, Limb* x, size_t n);

// Writes the limbs into `len` bytes from the end backwards, zero bytes in front.
// Limbs that do not fit are dropped (the low `len` bytes of the number are written).
void EncodeBigEndian(const Limb* x, size_t n, uint8_t* bytes, size_t len);

// Number of limbs up to the highest non-zero one (0 for zero). Variable-time: for lengths
// that are public, such as a modulus or a prime's size.
size_t SignificantLimbs(const Limb* x, size_t n);

// Bit length of the number (0 for zero); variable-time like SignificantLimbs.
size_t BitLength(const Limb* x, size_t n);

}  // namespace vesk::mp
