#pragma once
// Runs a test over every Montgomery kernel this processor has, each made the active one in turn.
#include <vector>

#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk::test {

inline std::vector<mp::MontKernel> AvailableMontKernels() {
  std::vector<mp::MontKernel> kernels;
  for (mp::MontKernel kernel :
       {mp::MontKernel::Portable, mp::MontKernel::Portable32, mp::MontKernel::Adx, mp::MontKernel::Ifma}) {
    if (mp::MontKernelAvailable(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

// Makes a kernel the active one for a scope; the one active before comes back after.
class ScopedMontKernel {
 public:
  explicit ScopedMontKernel(mp::MontKernel kernel) : previous_(mp::ActiveMontKernel()) { mp::SetMontKernel(kernel); }
  ~ScopedMontKernel() { mp::SetMontKernel(previous_); }
  ScopedMontKernel(const ScopedMontKernel&) = delete;
  ScopedMontKernel& operator=(const ScopedMontKernel&) = delete;

 private:
  mp::MontKernel previous_;
};

}  // namespace vesk::test
