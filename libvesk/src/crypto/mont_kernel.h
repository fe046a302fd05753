#pragma once
// Which Montgomery kernel the arithmetic runs on. The fastest one the processor has is chosen
// at the first use; tests and benchmarks may pick another to run every kernel on one machine.

namespace vesk::mp {

enum class MontKernel {
  Portable,    // compiled C, any processor
  Adx,         // x86-64 mulx/adcx/adox rows
  Ifma,        // AVX-512 IFMA, 52-bit digits; the CRT exponentiations (single products run on Adx)
  Portable32,  // compiled C on 32-bit digits: for processors without a 64-bit multiplication
};

// True for the kernels whose products run on the ADX rows.
inline bool UsesAdxRows(MontKernel kernel) { return kernel == MontKernel::Adx || kernel == MontKernel::Ifma; }

bool MontKernelAvailable(MontKernel kernel);
MontKernel ActiveMontKernel();
// Selects a kernel for the whole process; returns false (changing nothing) when unavailable.
bool SetMontKernel(MontKernel kernel);
const char* MontKernelName(MontKernel kernel);
// The kernel called `name` in settings: portable, portable32, adx or ifma. False for any other name.
bool ParseMontKernel(const char* name, MontKernel& kernel);
// Makes a kernel active without asking CPUID. Only for the constant-time check: valgrind hides
// ADX from CPUID although it runs the instructions, and the check reads the processor's own
// feature list before it forces the kernel.
void ForceMontKernel(MontKernel kernel);

}  // namespace vesk::mp
