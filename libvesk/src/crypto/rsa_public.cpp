/*
 * Raises a big-endian block to the public exponent modulo n and writes the result at the full byte
 * length of the modulus. Lengths are checked before anything is decoded into the fixed limb
 * arrays, and the output is written only once every check has passed.
 */
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/rsa.h"

namespace vesk {

using namespace mp;

ArithStatus RsaPublicBlock(const RsaPublicKey& key, const uint8_t* in, size_t inLen, uint8_t* out,
                           size_t* outLen) {
  const size_t k = RsaModulusBytes(key.bits);
  if (k > kRsaMaxModulusBytes || inLen > k) return ArithStatus::LengthError;

  Limb n[kMaxLimbs];
  Limb c[kMaxLimbs];
  Limb e[kMaxLimbs];
  DecodeBigEndian(key.modulus, sizeof(key.modulus), n, kMaxLimbs);
  DecodeBigEndian(key.exponent, sizeof(key.exponent), e, kMaxLimbs);
  DecodeBigEndian(in, inLen, c, kMaxLimbs);
  // A modulus of zero is refused here too, as no c is below it.
  if (CompareVartime(c, n, kMaxLimbs) >= 0) return ArithStatus::DataError;

  MontgomeryModulus mod;
  if (!MontgomeryInitVartime(mod, n, kMaxLimbs)) return ArithStatus::DataError;
  Limb m[kMaxLimbs];
  ModExpVartime(m, c, e, kMaxLimbs, mod);
  EncodeBigEndian(m, mod.n, out, k);
  *outLen = k;
  return ArithStatus::Ok;
}

}  // namespace vesk
