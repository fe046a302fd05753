/*
 * Computes c^e mod n for a public RSA key. PreparePublicKey turns the big-endian key bytes into
 * limbs and a Montgomery modulus, and must run before the block operation, which can then use that
 * state for many inputs. The overload taking a plain key does both steps for one call.
 */
#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/limb_arith.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/rsa.h"

namespace vesk {

using namespace mp;

void PreparePublicKey(PreparedPublicKey& prepared) {
  Limb n[kMaxLimbs];
  DecodeBigEndian(prepared.key.modulus, sizeof(prepared.key.modulus), n, kMaxLimbs);
  DecodeBigEndian(prepared.key.exponent, sizeof(prepared.key.exponent), prepared.e, kMaxLimbs);
  prepared.usable = MontgomeryInitVartime(prepared.mod, n, kMaxLimbs);
}

ArithStatus RsaPublicBlock(const PreparedPublicKey& prepared, const uint8_t* in, size_t inLen, uint8_t* out,
                           size_t* outLen) {
  const size_t k = RsaModulusBytes(prepared.key.bits);
  if (k > kRsaMaxModulusBytes || inLen > k) return ArithStatus::LengthError;
  if (!prepared.usable) return ArithStatus::DataError;

  const MontgomeryModulus& mod = prepared.mod;
  Limb c[kMaxLimbs];
  DecodeBigEndian(in, inLen, c, kMaxLimbs);
  // The limb count comes first because the comparison covers only mod.n limbs, so set limbs above
  // them would go unnoticed. A value equal to n is refused too.
  if (SignificantLimbs(c, kMaxLimbs) > mod.n || CompareVartime(c, mod.m, mod.n) >= 0) {
    return ArithStatus::DataError;
  }
  Limb m[kMaxLimbs];
  ModExpVartime(m, c, prepared.e, kMaxLimbs, mod);
  EncodeBigEndian(m, mod.n, out, k);
  *outLen = k;
  return ArithStatus::Ok;
}

ArithStatus RsaPublicBlock(const RsaPublicKey& key, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen) {
  PreparedPublicKey prepared;
  prepared.key = key;
  PreparePublicKey(prepared);
  return RsaPublicBlock(prepared, in, inLen, out, outLen);
}

}  // namespace vesk
