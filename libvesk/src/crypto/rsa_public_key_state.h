#pragma once
// A public key ready for the public operation: n in Montgomery form (R^2 mod n included) and e
// as limbs, computed once when the key is opened instead of for every signature checked.

#include "libvesk/src/crypto/montgomery.h"
#include "libvesk/src/crypto/rsa_keys.h"

namespace vesk {

struct PreparedPublicKey {
  RsaPublicKey key;
  mp::MontgomeryModulus mod;
  mp::Limb e[mp::kMaxLimbs];
  bool usable;  // n odd and at least 3; every operation of an unusable key is a DataError
};

// Fills the rest of `prepared` from prepared.key; call again after changing the key.
void PreparePublicKey(PreparedPublicKey& prepared);

}  // namespace vesk
