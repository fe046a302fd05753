// Montgomery squaring in compiled C on 64-bit limbs, and the choice of the kernel.
#include "libvesk/src/crypto/length_dispatch.h"
#include "libvesk/src/crypto/mont_sqr_scan.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {
namespace {

using SqrFn = void (*)(Limb*, const Limb*, const Limb*, Limb);

template <size_t N>
struct MontSqrKernel {
  // r may alias a, as in MontgomeryInit's in-place squarings: the scan collects its result in a
  // local array and writes r last.
  static void Run(Limb* r, const Limb* a, const Limb* m, Limb m0inv) { MontSqrScan<Limb, N>::Run(r, a, m, m0inv); }
};

}  // namespace

void MontSqrPortable(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  kKernelTable<SqrFn, MontSqrKernel>[mod.n - 1](r, a, mod.m, mod.m0inv);
}

// Gives what MontMul(r, a, a, mod) gives, with fewer digit products. Needs a < m, so that one
// final subtraction fully reduces the result.
void MontSqr(Limb* r, const Limb* a, const MontgomeryModulus& mod) {
  const MontKernel kernel = ActiveMontKernel();
  // Ifma takes this branch too, since its single squarings use the ADX rows.
  if (UsesAdxRows(kernel)) {
    MontSqrAdx(r, a, mod);
  } else if (kernel == MontKernel::Portable32) {
    MontSqrPortable32(r, a, mod);
  } else {
    MontSqrPortable(r, a, mod);
  }
}

}  // namespace vesk::mp
