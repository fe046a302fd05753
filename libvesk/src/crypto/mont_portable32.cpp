// The compiled-C Montgomery kernels on 32-bit digits: a limb array is read as twice as many
// digits of half its width, R = 2^(64n) = 2^(32 * 2n) stays the same, and -m^-1 mod 2^32 is the
// low half of -m^-1 mod 2^64, so every result equals the 64-bit kernels' one.
#include <cstdint>

#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/mont_mul_scan.h"
#include "libvesk/src/crypto/mont_sqr_scan.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using Digit = uint32_t;
constexpr size_t kDigitBits = 32;

// x's N limbs as 2N digits, least significant first (any byte order).
template <size_t N>
VESK_FORCE_INLINE void Split(Digit* d, const Limb* x) {
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) {
    d[2 * i] = Digit(x[i]);
    d[2 * i + 1] = Digit(x[i] >> kDigitBits);
  }
}

template <size_t N>
VESK_FORCE_INLINE void Join(Limb* x, const Digit* d) {
  VESK_UNROLL
  for (size_t i = 0; i < N; ++i) x[i] = Limb(d[2 * i]) | (Limb(d[2 * i + 1]) << kDigitBits);
}

template <size_t N>
struct MontMul32Kernel {
  static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb m0inv) {
    Digit ad[2 * N], bd[2 * N], md[2 * N], rd[2 * N];
    Split<N>(ad, a);
    Split<N>(bd, b);
    Split<N>(md, m);
    MontMulScan<Digit, 2 * N>::Run(rd, ad, bd, md, Digit(m0inv));
    Join<N>(r, rd);
  }
};

template <size_t N>
struct MontSqr32Kernel {
  static void Run(Limb* r, const Limb* a, const Limb* m, Limb m0inv) {
    Digit ad[2 * N], md[2 * N], rd[2 * N];
    Split<N>(ad, a);
    Split<N>(md, m);
    MontSqrScan<Digit, 2 * N>::Run(rd, ad, md, Digit(m0inv));
    Join<N>(r, rd);
  }
};

using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb);
using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb);

}  // namespace

void MontMulPortable32(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  kKernelTable<MulFn, MontMul32Kernel>[mod.n - 1](r, a, b, mod.m, mod.m0inv);
}

void MontSqrPortable32(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  kKernelTable<SqrFn, MontSqr32Kernel>[mod.n - 1](r, a, mod.m, mod.m0inv);
}

}  // namespace vesk::mp
