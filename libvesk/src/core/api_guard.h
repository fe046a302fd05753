#pragma once

#include "libvesk/src/core/vesk_error.h"
#include "libvesk/include/vesk.h"

#include <cstddef>

#include <new>
#include <stdexcept>

namespace vesk {

// Runs the body of an entry point: whatever it throws becomes a library error code.
template <typename Body>
int Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const VeskError& error) {
    return error.code();
  } catch (const std::bad_alloc&) {
    return CRYPT_ERR_MEMORY;
  } catch (const std::length_error&) {
    return CRYPT_ERR_MEMORY;
  } catch (...) {
    return CRYPT_ERR_ARGS;
  }
}

// Raises CRYPT_ERR_ARGS for a required pointer that is null.
template <typename... Pointers>
void RequireArguments(const Pointers*... pointers) {
  if ((!pointers || ...)) throw VeskError(CRYPT_ERR_ARGS);
}

// Raises CRYPT_ERR_ARGS for a null pointer to a non-empty run of bytes.
inline void RequireData(const void* data, size_t length) {
  if (data == nullptr && length > 0) throw VeskError(CRYPT_ERR_ARGS);
}

// A negative length means a zero-terminated text.
size_t TextLength(const char* text, int length);

}  // namespace vesk
