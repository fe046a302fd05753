/*
 * Zeroes a buffer through the platform's own wiping call; a null pointer or zero size returns
 * before that call is reached.
 */
#include "secure_wipe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <string.h>
#endif

namespace halcyra {

void SecureWipe(void* data, std::size_t size) {
  if (!data || size == 0) return;
#ifdef _WIN32
  SecureZeroMemory(data, size);
#else
  explicit_bzero(data, size);
#endif
}

}  // namespace halcyra
