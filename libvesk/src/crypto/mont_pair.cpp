// Two independent Montgomery products at once: the CRT halves of a private operation, whose
// chains of dependent steps overlap when the kernel interleaves them.
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

void MontMulPair(Limb* const r[2], const Limb* const a[2], const Limb* const b[2],
                 const MontgomeryModulus* const mod[2]) {
  if (UsesAdxRows(ActiveMontKernel()) && mod[0]->n == mod[1]->n) {
    MontMulAdxPair(r, a, b, mod);
    return;
  }
  for (size_t k = 0; k < 2; ++k) MontMul(r[k], a[k], b[k], *mod[k]);
}

void MontSqrPair(Limb* const r[2], const Limb* const a[2], const MontgomeryModulus* const mod[2]) {
  if (UsesAdxRows(ActiveMontKernel()) && mod[0]->n == mod[1]->n) {
    MontSqrAdxPair(r, a, mod);
    return;
  }
  for (size_t k = 0; k < 2; ++k) MontSqr(r[k], a[k], *mod[k]);
}

}  // namespace vesk::mp
