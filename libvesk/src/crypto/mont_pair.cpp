// Two independent Montgomery products at once: the CRT halves of a private operation, whose
// chains of dependent steps overlap when the kernel interleaves them.
#include "libvesk/src/crypto/mont_pair.h"

#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk::mp {

MontPair::MontPair(const MontgomeryModulus* const mod[2])
    : mod_{mod[0], mod[1]}, m_{mod[0]->m, mod[1]->m}, m0inv_{mod[0]->m0inv, mod[1]->m0inv} {
  if (UsesAdxRows(ActiveMontKernel()) && mod[0]->n == mod[1]->n) {
    mul_ = AdxMulPairKernel(mod[0]->n);
    sqr_ = AdxSqrPairKernel(mod[0]->n);
  }
}

void MontPair::Mul(Limb* const r[2], const Limb* const a[2], const Limb* const b[2]) const {
  if (mul_ != nullptr) {
    mul_(r, a, b, m_, m0inv_);
    return;
  }
  for (size_t k = 0; k < 2; ++k) MontMul(r[k], a[k], b[k], *mod_[k]);
}

void MontPair::Sqr(Limb* const r[2], const Limb* const a[2]) const {
  if (sqr_ != nullptr) {
    sqr_(r, a, m_, m0inv_);
    return;
  }
  for (size_t k = 0; k < 2; ++k) MontSqr(r[k], a[k], *mod_[k]);
}

void MontMulPair(Limb* const r[2], const Limb* const a[2], const Limb* const b[2],
                 const MontgomeryModulus* const mod[2]) {
  MontPair(mod).Mul(r, a, b);
}

void MontSqrPair(Limb* const r[2], const Limb* const a[2], const MontgomeryModulus* const mod[2]) {
  MontPair(mod).Sqr(r, a);
}

}  // namespace vesk::mp
