#pragma once
// The Montgomery kernel asked for in the environment (VESK_KERNEL=portable|portable32|adx|ifma), for
// support and measurements on one machine.

namespace vesk {

inline constexpr const char* kKernelVariable = "VESK_KERNEL";

// Makes the kernel named by VESK_KERNEL the active one; without the variable the active kernel
// stays. An unknown name or a kernel the processor lacks is refused: a line on the standard
// error output says why, and the result is false.
bool ApplyKernelSetting();

}  // namespace vesk
