#pragma once
// The guard around every entry point of the C interface: the body runs inside a catch-all, so
// that no exception crosses into C; each failure becomes an HRESULT and the thread's
// last-error text.
#include <stdexcept>
#include <string>

#include "platform/automation/hresult.h"

namespace automation::c_api {

// A failure the entry points raise themselves (a null handle, a bad argument).
class ApiError : public std::runtime_error {
 public:
  ApiError(HRESULT result, const std::string& text) : std::runtime_error(text), result_(result) {}
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

void ClearLastError() noexcept;
void SetLastError(const char* text) noexcept;
const char* LastError() noexcept;

// The HRESULT and last-error text of the exception being handled; call inside a catch block.
HRESULT FailureOfCurrentException() noexcept;

template <class Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    ClearLastError();
    body();
    return S_OK;
  } catch (...) {
    return FailureOfCurrentException();
  }
}

// Throws ApiError(E_POINTER) naming the argument when pointer is null.
template <class T>
T& Required(T* pointer, const char* what) {
  if (!pointer) throw ApiError(E_POINTER, std::string("не задан аргумент ") + what);
  return *pointer;
}

}  // namespace automation::c_api
