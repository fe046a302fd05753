#pragma once
// libcurl calls back into C++ from C frames: an exception must never unwind through them. Each
// callback runs its work inside GuardedCallback, which turns any exception into the return value
// that makes libcurl abort the transfer, and keeps the reason for the error text.
#include <cstddef>
#include <exception>
#include <new>
#include <string>

namespace halcyra {

// Any value other than the byte count handed in makes libcurl abort with a write error.
inline constexpr size_t kCallbackAbort = 0;

struct CallbackFailure {
  std::string text;              // why a callback aborted the transfer; empty while none did
  std::exception_ptr exception;  // what it raised, to be raised again past the library
};

template <typename Work>
size_t GuardedCallback(CallbackFailure& failure, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    failure.exception = std::current_exception();
  }
  try {
    std::rethrow_exception(failure.exception);
  } catch (const std::bad_alloc&) {
    failure.text = "Недостаточно памяти для ответа сервера";
  } catch (const std::exception& e) {
    try {
      failure.text = e.what();
    } catch (...) {
      failure.text.clear();
    }
  } catch (...) {
    failure.text = "Непредвиденная ошибка при приёме ответа сервера";
  }
  return kCallbackAbort;
}

}  // namespace halcyra
