/*
 * Holds the process-wide choice of Montgomery kernel, which MontMul, MontSqr and MontPair read at
 * run time. The choice starts as the fastest kernel the processor supports, found on first access,
 * and changes later through a checked or an unchecked store. Two further functions translate
 * between kernels and their names.
 */
#include "libvesk/src/crypto/mont_kernel.h"

#include <atomic>
#include <cstring>

#include "libvesk/src/crypto/mont_ifma.h"
#include "libvesk/src/crypto/mont_mul_adx.h"

namespace vesk::mp {
namespace {

MontKernel Fastest() {
  // IFMA covers only the exponentiations; single products under this choice run on the ADX rows,
  // so both features are required.
  if (IfmaAvailable() && AdxAvailable()) return MontKernel::Ifma;
  if (AdxAvailable()) return MontKernel::Adx;
#if defined(__SIZEOF_INT128__)
  return MontKernel::Portable;
#else
  return MontKernel::Portable32;  // a 64-bit product would take four of the processor's
#endif
}

std::atomic<MontKernel>& Active() {
  // A function-local static is initialised once, on first call, even when threads race or another
  // static initialiser calls it.
  static std::atomic<MontKernel> active{Fastest()};
  return active;
}

}  // namespace

bool MontKernelAvailable(MontKernel kernel) {
  switch (kernel) {
    case MontKernel::Portable:
    case MontKernel::Portable32: return true;
    case MontKernel::Adx: return AdxAvailable();
    case MontKernel::Ifma: return IfmaAvailable() && AdxAvailable();
  }
  return false;
}

// Relaxed order is enough: the value stands alone and no other data is published through it.
MontKernel ActiveMontKernel() { return Active().load(std::memory_order_relaxed); }

bool SetMontKernel(MontKernel kernel) {
  if (!MontKernelAvailable(kernel)) return false;
  Active().store(kernel, std::memory_order_relaxed);
  return true;
}

void ForceMontKernel(MontKernel kernel) { Active().store(kernel, std::memory_order_relaxed); }

const char* MontKernelName(MontKernel kernel) {
  switch (kernel) {
    case MontKernel::Portable: return "portable";
    case MontKernel::Adx: return "ADX";
    case MontKernel::Ifma: return "AVX-512 IFMA";
    case MontKernel::Portable32: return "portable32";
  }
  return "?";
}

bool ParseMontKernel(const char* name, MontKernel& kernel) {
  // The match is case-sensitive and these are not the display names: "adx" parses, while
  // MontKernelName's "ADX" does not.
  static constexpr struct {
    const char* name;
    MontKernel kernel;
  } kNames[] = {{"portable", MontKernel::Portable},
                {"portable32", MontKernel::Portable32},
                {"adx", MontKernel::Adx},
                {"ifma", MontKernel::Ifma}};
  for (const auto& entry : kNames) {
    if (std::strcmp(name, entry.name) == 0) {
      kernel = entry.kernel;
      return true;
    }
  }
  // On failure kernel keeps its old value; on success the kernel may still be unavailable here,
  // which SetMontKernel checks.
  return false;
}

}  // namespace vesk::mp
