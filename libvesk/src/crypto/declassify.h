#pragma once
// Marks a value computed from secrets as public on purpose: a prime's limb count and bit
// length, or whether a key is malformed, may steer branches. Under the memory checker's
// constant-time test the secrets are marked undefined, and this tells it the value is meant to
// be defined; elsewhere it costs nothing.

#include <cstddef>

#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define VESK_HAS_MEMCHECK 1
#endif
#endif

namespace vesk {

inline void Declassify(const void* data, size_t len) {
#if defined(VESK_HAS_MEMCHECK)
  (void)VALGRIND_MAKE_MEM_DEFINED(data, len);
#else
  (void)data;
  (void)len;
#endif
}

template <typename T>
inline T Declassified(T value) {
  Declassify(&value, sizeof(value));
  return value;
}

}  // namespace vesk
