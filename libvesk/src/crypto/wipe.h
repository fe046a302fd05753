#pragma once
// Overwriting of key-dependent memory that the compiler may not optimise away.

#include <cstddef>
#include <string.h>

namespace vesk {

#if defined(_WIN32)
// The Windows C library has no explicit_bzero: the empty statement that claims to read the
// memory keeps the compiler from dropping the stores as dead.
inline void SecureWipe(void* data, size_t len) {
  memset(data, 0, len);
  __asm__ __volatile__("" : : "r"(data) : "memory");
}
#else
inline void SecureWipe(void* data, size_t len) { explicit_bzero(data, len); }
#endif

// Overwrites the stack below the caller, where the frames of the functions it called left
// key-dependent temporaries. Call at the end of an operation on secret numbers.
[[gnu::noinline]] inline void BurnStack() {
  unsigned char area[16384];
  SecureWipe(area, sizeof(area));
}

// Wipes an object of trivially copyable type when the scope ends.
template <typename T>
class WipeOnExit {
 public:
  explicit WipeOnExit(T& object) : object_(object) {}
  ~WipeOnExit() { SecureWipe(&object_, sizeof(T)); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  T& object_;
};

}  // namespace vesk
