#pragma once
// Multi-precision numbers as arrays of 64-bit limbs, least significant limb first.
// Every array has a fixed capacity on the stack; lengths are passed beside the pointers.
// Lengths are public (they follow from the key size); limb values may be secret.

#include <cstddef>
#include <cstdint>

#include "libvesk/src/crypto/wide_limb.h"

namespace vesk::mp {

using Limb = uint64_t;
// VESK_PORTABLE_WIDE: the 32-bit arithmetic on a 64-bit build, so that its tests can run here.
#if defined(__SIZEOF_INT128__) && !defined(VESK_PORTABLE_WIDE)
__extension__ typedef unsigned __int128 WideLimb;
#else
using WideLimb = PortableWide;
#endif

// The unsigned type twice as wide as a digit of the kernels: a limb, or the 32-bit half-limb
// digits of the kernel for processors without a 64-bit multiplication.
template <typename Digit>
struct WideDigitOf;
template <>
struct WideDigitOf<uint64_t> {
  using Type = WideLimb;
};
template <>
struct WideDigitOf<uint32_t> {
  using Type = uint64_t;
};
template <typename Digit>
using WideDigit = typename WideDigitOf<Digit>::Type;

constexpr size_t kLimbBits = 64;
constexpr size_t kMaxModulusBits = 2048;
constexpr size_t kMaxLimbs = kMaxModulusBits / kLimbBits;  // 32
constexpr size_t kMaxHalfLimbs = kMaxLimbs / 2;            // one CRT prime

// All ones when x is non-zero, else zero; no branch.
inline Limb MaskNonZero(Limb x) { return Limb(0) - ((x | (Limb(0) - x)) >> 63); }
inline Limb MaskZero(Limb x) { return ~MaskNonZero(x); }
// All ones when bit is 1 (bit must be 0 or 1).
inline Limb MaskFromBit(Limb bit) { return Limb(0) - bit; }
inline Limb MaskEqual(Limb a, Limb b) { return MaskZero(a ^ b); }

}  // namespace vesk::mp
