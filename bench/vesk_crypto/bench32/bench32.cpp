// RSA-1024 and RSA-2048 private operations of the 32-bit-digit kernel beside the i386 OpenSSL,
// on the same keys, alternating in rounds so that both see the same load; prints each time
// and the ratio of the medians.
#include <openssl/rsa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/pkcs1.h"
#include "tests/vesk_crypto/openssl_rsa.h"

namespace {

using namespace vesk;
using namespace vesk::test;
using Clock = std::chrono::steady_clock;

// PKCS#1 v1.5 signature padding is deterministic, so two correct signers must return identical
// bytes for this block.
const Bytes kDigest(35, 0x5A);

// Mean over the batch, loop overhead included. The count divides the total, so it must be above
// zero.
template <typename Op>
double MicrosecondsPerOp(Op op, int count) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) op();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; with seven
// the result is element 3 of the sorted list.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool Compare(unsigned bits, int count) {
  const EvpKey openssl = GenerateOpenSslKey(bits);
  const RsaPrivateKey key = ToVeskKey(openssl.get());
  uint8_t out[kRsaMaxModulusBytes];
  size_t len = 0;
  // The status is tested first, so len and out are read only after a successful signature.
  if (Pkcs1SignBlock(key, kDigest.data(), kDigest.size(), out, &len) != ArithStatus::Ok ||
      Bytes(out, out + len) != OpenSslSign(openssl.get(), kDigest, RSA_PKCS1_PADDING)) {
    std::printf("RSA-%u: the signatures differ\n", bits);
    return false;
  }
  std::vector<double> ours, theirs;
  // An odd number of rounds gives a median that was really measured, and one disturbed round
  // cannot move it far.
  for (int round = 0; round < 7; ++round) {
    ours.push_back(MicrosecondsPerOp([&] { Pkcs1SignBlock(key, kDigest.data(), kDigest.size(), out, &len); }, count));
    theirs.push_back(MicrosecondsPerOp([&] { OpenSslSign(openssl.get(), kDigest, RSA_PKCS1_PADDING); }, count));
  }
  const double a = Median(ours), b = Median(theirs);
  // A ratio below 1 means the kernel is faster: 500 us against 1000 us prints 0.500.
  std::printf("RSA-%u private: %s %.1f us, OpenSSL %.1f us, ratio %.3f\n", bits,
              mp::MontKernelName(mp::ActiveMontKernel()), a, b, a / b);
  return true;
}

}  // namespace

int main() {
  std::printf("pointer size %zu bytes\n", sizeof(void*));
  // A failure at 1024 bits skips the 2048-bit run and makes the exit code 1.
  const bool ok = Compare(1024, 200) && Compare(2048, 40);
  return ok ? 0 : 1;
}
