// Montgomery multiplication in compiled C on 64-bit limbs, and the choice of the kernel.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/mont_mul_scan.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using MulFn = void (*)(Limb*, const Limb*, const Limb*, const Limb*, Limb);

// Gives the scan the one-parameter template shape that kKernelTable takes, with one Run per limb
// count.
template <size_t N>
struct MontMulKernel {
  static void Run(Limb* r, const Limb* a, const Limb* b, const Limb* m, Limb m0inv) {
    MontMulScan<Limb, N>::Run(r, a, b, m, m0inv);
  }
};

}  // namespace

void MontMulPortable(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  // Entry n - 1 serves n limbs, so 16 limbs use entry 15; n must be at least 1, which
  // PrepareModulus ensures.
  kKernelTable<MulFn, MontMulKernel>[mod.n - 1](r, a, b, mod.m, mod.m0inv);
}

void MontMul(Limb* r, const Limb* a, const Limb* b, const MontgomeryModulus& mod) {
  // Read once, so both tests below see the same kernel even if another thread switches it
  // meanwhile. Results agree across kernels, so a switch between calls leaves Montgomery values
  // valid.
  const MontKernel kernel = ActiveMontKernel();
  if (UsesAdxRows(kernel)) {
    MontMulAdx(r, a, b, mod);
  } else if (kernel == MontKernel::Portable32) {
    MontMulPortable32(r, a, b, mod);
  } else {
    MontMulPortable(r, a, b, mod);
  }
}

}  // namespace vesk::mp
