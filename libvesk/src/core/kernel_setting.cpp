#include "libvesk/src/core/kernel_setting.h"

#include <cstdio>
#include <cstdlib>

#include "libvesk/src/crypto/mont_kernel.h"

namespace vesk {

bool ApplyKernelSetting() {
  const char* name = std::getenv(kKernelVariable);
  if (name == nullptr) return true;
  mp::MontKernel kernel{};
  if (!mp::ParseMontKernel(name, kernel)) {
    std::fprintf(stderr, "libvesk: %s=%s: неизвестное ядро арифметики (portable, portable32, adx, ifma)\n",
                 kKernelVariable, name);
    return false;
  }
  if (!mp::SetMontKernel(kernel)) {
    std::fprintf(stderr, "libvesk: %s=%s: этот процессор не выполняет такое ядро арифметики\n", kKernelVariable, name);
    return false;
  }
  return true;
}

}  // namespace vesk
