#pragma once
// The libvesk benchmarks print the processor's relevant features and the kernels in use, and
// take --vesk_kernel=portable|portable32|adx|ifma to measure another Montgomery kernel than the fastest.
#include <cstdio>
#include <cstring>

#include "bench/ratio_reporter.h"
#include "libvesk/src/crypto/mont_kernel.h"
#include "libvesk/src/crypto/sha256.h"

namespace bench {

// Removes --vesk_kernel=... from the arguments and applies it; false for an unknown or
// unavailable kernel.
inline bool ChooseVeskKernel(int& argc, char** argv) {
  constexpr const char* kFlag = "--vesk_kernel=";
  bool ok = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* name = argv[i] + std::strlen(kFlag);
    vesk::mp::MontKernel kernel{};
    if (!vesk::mp::ParseMontKernel(name, kernel) || !vesk::mp::SetMontKernel(kernel)) {
      std::fprintf(stderr, "no such kernel on this processor: %s (portable, portable32, adx, ifma)\n", name);
      ok = false;
    }
  }
  argc = kept;
  std::printf("CPU flags: %s\nMontgomery kernel: %s; SHA-256: %s\n",
              CpuFlags({"bmi2", "adx", "avx2", "avx512f", "avx512ifma", "sha_ni"}).c_str(),
              vesk::mp::MontKernelName(vesk::mp::ActiveMontKernel()),
              vesk::Sha256ShaNiAvailable() ? "SHA extensions" : "portable");
  return ok;
}

}  // namespace bench
