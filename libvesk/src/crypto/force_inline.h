#pragma once
// Kernels for a fixed limb count are small functions called in tight loops: inlined whatever
// the optimisation level, so that a -O2 build unrolls them as -O3 would.

#if defined(__GNUC__) || defined(__clang__)
#define VESK_FORCE_INLINE inline __attribute__((always_inline))
// Complete unrolling of a loop whose trip count is a compile-time constant.
#define VESK_UNROLL _Pragma("GCC unroll 32")
#else
#define VESK_FORCE_INLINE inline
#define VESK_UNROLL
#endif
