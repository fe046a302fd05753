#include "libvesk/src/crypto/limb_arith.h"

namespace vesk::mp {

void Zero(Limb* x, size_t n) {
  for (size_t i = 0; i < n; ++i) x[i] = 0;
}

void Copy(Limb* r, const Limb* a, size_t n) {
  for (size_t i = 0; i < n; ++i) r[i] = a[i];
}

Limb Add(Limb* r, const Limb* a, const Limb* b, size_t n) {
  // carry is 0 or 1 on entry to each step: a + b + carry <= 2^129 - 1 fits a wide limb.
  WideLimb carry = 0;
  for (size_t i = 0; i < n; ++i) {
    carry += WideLimb(a[i]) + b[i];
    r[i] = Limb(carry);
    carry >>= kLimbBits;
  }
  return Limb(carry);
}

Limb Sub(Limb* r, const Limb* a, const Limb* b, size_t n) {
  // borrow is 0 or 1; the wide difference wraps and its top bit tells the next borrow.
  Limb borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    const WideLimb diff = WideLimb(a[i]) - b[i] - borrow;
    r[i] = Limb(diff);
    borrow = Limb(diff >> (2 * kLimbBits - 1));
  }
  return borrow;
}

Limb AddInto(Limb* r, size_t rn, const Limb* b, size_t bn) {
  WideLimb carry = 0;
  for (size_t i = 0; i < rn; ++i) {
    carry += WideLimb(r[i]) + (i < bn ? b[i] : 0);
    r[i] = Limb(carry);
    carry >>= kLimbBits;
  }
  return Limb(carry);
}

void Select(Limb* r, const Limb* ifSet, const Limb* ifClear, size_t n, Limb mask) {
  for (size_t i = 0; i < n; ++i) r[i] = ifClear[i] ^ (mask & (ifSet[i] ^ ifClear[i]));
}

Limb LessMask(const Limb* a, const Limb* b, size_t n) {
  // a < b exactly when a - b borrows; the difference itself is thrown away.
  Limb borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    const WideLimb diff = WideLimb(a[i]) - b[i] - borrow;
    borrow = Limb(diff >> (2 * kLimbBits - 1));
  }
  return MaskFromBit(borrow);
}

Limb ZeroMask(const Limb* a, size_t n) {
  Limb any = 0;
  for (size_t i = 0; i < n; ++i) any |= a[i];
  return MaskZero(any);
}

void Mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
  Zero(r, an + bn);
  for (size_t i = 0; i < bn; ++i) {
    // r[i..i+an) + a * b[i] + carry: (2^64-1) + (2^64-1)^2 + (2^64-1) = 2^128 - 1, no overflow.
    WideLimb carry = 0;
    for (size_t j = 0; j < an; ++j) {
      carry += WideLimb(a[j]) * b[i] + r[i + j];
      r[i + j] = Limb(carry);
      carry >>= kLimbBits;
    }
    r[i + an] = Limb(carry);  // this limb is still zero: rows only reach up to i + an
  }
}

void ModAdd(Limb* r, const Limb* a, const Limb* b, const Limb* m, size_t n) {
  Limb sum[kMaxLimbs];
  Limb reduced[kMaxLimbs];
  const Limb carry = Add(sum, a, b, n);
  const Limb borrow = Sub(reduced, sum, m, n);
  // a + b < 2m: subtract m once when the sum overflowed n limbs or did not go below m.
  Select(r, reduced, sum, n, MaskFromBit(carry | (borrow ^ 1)));
}

void ModSub(Limb* r, const Limb* a, const Limb* b, const Limb* m, size_t n) {
  Limb diff[kMaxLimbs];
  Limb fixed[kMaxLimbs];
  const Limb borrow = Sub(diff, a, b, n);
  // a - b > -m: add m back once when the difference went negative.
  Add(fixed, diff, m, n);
  Select(r, fixed, diff, n, MaskFromBit(borrow));
}

int CompareVartime(const Limb* a, const Limb* b, size_t n) {
  for (size_t i = n; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Limb DivSmallVartime(Limb* q, const Limb* a, size_t n, Limb d) {
  // remainder < d, so remainder * 2^64 + a[i] < d * 2^64 and each quotient limb fits.
  WideLimb remainder = 0;
  for (size_t i = n; i-- > 0;) {
    const WideLimb current = (remainder << kLimbBits) | a[i];
    q[i] = Limb(current / d);
    remainder = current % d;
  }
  return Limb(remainder);
}

}  // namespace vesk::mp
