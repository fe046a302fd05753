#pragma once
// The two Montgomery products of the CRT halves with the kernel chosen once for a whole
// exponentiation: every step then goes straight to the pair kernel.

#include "libvesk/src/crypto/mont_mul_adx.h"
#include "libvesk/src/crypto/montgomery.h"

namespace vesk::mp {

class MontPair {
 public:
  // The moduli must outlive the object.
  explicit MontPair(const MontgomeryModulus* const mod[2]);

  // As MontMulPair and MontSqrPair.
  void Mul(Limb* const r[2], const Limb* const a[2], const Limb* const b[2]) const;
  void Sqr(Limb* const r[2], const Limb* const a[2]) const;

 private:
  const MontgomeryModulus* mod_[2];
  const Limb* m_[2];
  Limb m0inv_[2];
  AdxMulPairFn mul_ = nullptr;  // both null: the halves one by one through MontMul and MontSqr
  AdxSqrPairFn sqr_ = nullptr;
};

}  // namespace vesk::mp
