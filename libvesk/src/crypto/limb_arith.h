#pragma once
// Basic exact operations on limb arrays. Unless a name says Vartime, a function's running
// time and memory accesses depend only on the lengths, never on the limb values.

#include "libvesk/src/crypto/limbs.h"

namespace vesk::mp {

void Zero(Limb* x, size_t n);
void Copy(Limb* r, const Limb* a, size_t n);

// r = a + b over n limbs; returns the carry out (0 or 1). r may alias a or b.
Limb Add(Limb* r, const Limb* a, const Limb* b, size_t n);
// r = a - b over n limbs; returns the borrow out (0 or 1). r may alias a or b.
Limb Sub(Limb* r, const Limb* a, const Limb* b, size_t n);
// r (rn limbs) += b (bn <= rn limbs); returns the carry out of r's top limb.
Limb AddInto(Limb* r, size_t rn, const Limb* b, size_t bn);

// r = mask ? ifSet : ifClear, where mask is all ones or zero. r may alias either input.
void Select(Limb* r, const Limb* ifSet, const Limb* ifClear, size_t n, Limb mask);
// All ones when a < b, else zero.
Limb LessMask(const Limb* a, const Limb* b, size_t n);
// All ones when a is zero.
Limb ZeroMask(const Limb* a, size_t n);

// r = a * b, schoolbook; r holds an + bn limbs and must not alias a or b.
void Mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);

// a mod m and a + b mod m, a - b mod m for a, b < m.
void ModAdd(Limb* r, const Limb* a, const Limb* b, const Limb* m, size_t n);
void ModSub(Limb* r, const Limb* a, const Limb* b, const Limb* m, size_t n);

// -1, 0, 1 as a < b, a == b, a > b; variable-time, for public numbers.
int CompareVartime(const Limb* a, const Limb* b, size_t n);

// q = a / d, returns a mod d, for a single-limb d > 0. Variable-time (hardware division).
Limb DivSmallVartime(Limb* q, const Limb* a, size_t n, Limb d);

}  // namespace vesk::mp
