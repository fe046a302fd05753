// The private operation under valgrind's memcheck with the key's secret numbers marked undefined:
// any branch or memory index that depends on them is reported as the use of an uninitialised
// value, and the test fails. Runs over every Montgomery kernel that valgrind can run and the
// processor has (its own /proc/cpuinfo list: valgrind hides ADX from CPUID but runs mulx, adcx
// and adox), the portable ones (64- and 32-bit digits) always; valgrind has no AVX-512, so not the IFMA kernel. With
// --leak it runs a variable-time exponentiation on the same secrets instead, which the check
// must catch.
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "libvesk/src/crypto/limb_codec.h"
#include "libvesk/src/crypto/modexp.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/rsa.h"
#include "tests/vesk_crypto/openssl_rsa.h"
#include "tests/vesk_crypto/openssl_test_keys.h"

namespace vesk::test {
namespace {

void MarkSecret(RsaPrivateKey& key) {
  VALGRIND_MAKE_MEM_UNDEFINED(key.exponent, sizeof(key.exponent));
  VALGRIND_MAKE_MEM_UNDEFINED(key.prime, sizeof(key.prime));
  VALGRIND_MAKE_MEM_UNDEFINED(key.primeExponent, sizeof(key.primeExponent));
  VALGRIND_MAKE_MEM_UNDEFINED(key.coefficient, sizeof(key.coefficient));
}

// One private operation on secrets marked undefined; the result, being the output, is public.
// False when the result does not go back to the input under the public exponent.
bool PrivateOperationRoundTrips(const RsaPrivateKey& clear, const uint8_t* in) {
  RsaPrivateKey key = clear;
  MarkSecret(key);
  const size_t k = RsaModulusBytes(key.bits);
  uint8_t out[kRsaMaxModulusBytes];
  size_t outLen = 0;
  const ArithStatus status = RsaPrivateBlock(key, in, k, out, &outLen);
  VALGRIND_MAKE_MEM_DEFINED(out, sizeof(out));
  if (status != ArithStatus::Ok || outLen != k) return false;
  uint8_t back[kRsaMaxModulusBytes];
  size_t backLen = 0;
  const RsaPublicKey pub = PublicPart(clear);
  return RsaPublicBlock(pub, out, k, back, &backLen) == ArithStatus::Ok && std::memcmp(back, in, k) == 0;
}

// c^d mod P with square-and-multiply that branches on every bit of d: must be reported.
void LeakOnPurpose(const RsaPrivateKey& clear) {
  RsaPrivateKey key = clear;
  MarkSecret(key);
  mp::Limb prime[mp::kMaxHalfLimbs], exponent[mp::kMaxHalfLimbs], base[mp::kMaxHalfLimbs] = {2}, r[mp::kMaxHalfLimbs];
  mp::DecodeBigEndian(clear.prime[0], kRsaMaxPrimeBytes, prime, mp::kMaxHalfLimbs);
  mp::DecodeBigEndian(key.primeExponent[0], kRsaMaxPrimeBytes, exponent, mp::kMaxHalfLimbs);
  mp::MontgomeryModulus mod;
  mp::MontgomeryInit(mod, prime, mp::kMaxHalfLimbs);
  mp::ModExpVartime(r, base, exponent, mp::kMaxHalfLimbs, mod);
  VALGRIND_MAKE_MEM_DEFINED(r, sizeof(r));
}

// True when the processor lists every one of the flags.
bool ProcessorHas(std::initializer_list<const char*> flags) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    const std::string listed = " " + line.substr(line.find(':') + 1) + " ";
    for (const char* flag : flags) {
      if (listed.find(" " + std::string(flag) + " ") == std::string::npos) return false;
    }
    return true;
  }
  return false;
}

}  // namespace
}  // namespace vesk::test

int main(int argc, char** argv) {
  using namespace vesk;
  using namespace vesk::test;
  const char* pems[] = {kOpenSslKey512, kOpenSslKey1023, kOpenSslKey2048};
  if (argc > 1 && std::strcmp(argv[1], "--leak") == 0) {
    LeakOnPurpose(ToVeskKey(ReadPemKey(kOpenSslKey1024).get()));
    return 0;
  }
  int failures = 0;
  for (mp::MontKernel kernel : {mp::MontKernel::Portable, mp::MontKernel::Portable32, mp::MontKernel::Adx}) {
    if (kernel == mp::MontKernel::Adx && !ProcessorHas({"bmi2", "adx"})) {
      std::printf("%s kernel: the processor has none\n", mp::MontKernelName(kernel));
      continue;
    }
    mp::ForceMontKernel(kernel);
    for (const char* pem : pems) {
      const RsaPrivateKey key = ToVeskKey(ReadPemKey(pem).get());
      const size_t k = RsaModulusBytes(key.bits);
      uint8_t in[kRsaMaxModulusBytes] = {0};
      for (size_t i = 1; i < k; ++i) in[i] = uint8_t(37 * i + 11);  // below n: the top byte is zero
      const bool ok = PrivateOperationRoundTrips(key, in);
      std::printf("%s kernel, %u-bit key: %s\n", mp::MontKernelName(kernel), key.bits, ok ? "ok" : "WRONG RESULT");
      failures += ok ? 0 : 1;
    }
  }
  return failures == 0 ? 0 : 2;
}
