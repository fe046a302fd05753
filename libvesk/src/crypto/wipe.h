#pragma once
// Overwriting of key-dependent memory that the compiler may not optimise away.

#include <cstddef>
#include <string.h>

namespace vesk {

inline void SecureWipe(void* data, size_t len) { explicit_bzero(data, len); }

// Overwrites the stack below the caller, where the frames of the functions it called left
// key-dependent temporaries. Call at the end of an operation on secret numbers.
[[gnu::noinline]] inline void BurnStack() {
  unsigned char area[16384];
  explicit_bzero(area, sizeof(area));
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
