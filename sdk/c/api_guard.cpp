/*
 * Turns the exception being handled into an HRESULT and keeps its text per thread. Guarded clears
 * the text, runs the body and, from its catch block, calls FailureOfCurrentException, which
 * rethrows to sort the exception by type; LastError then hands out the stored text.
 */
#include "sdk/c/api_guard.h"

#include <exception>
#include <new>
#include <string>

#include "platform/automation/errors.h"

namespace automation::c_api {
namespace {

thread_local std::string tLastError;

HRESULT Fail(HRESULT result, const char* text) noexcept {
  SetLastError(text);
  return result;
}

}  // namespace

void ClearLastError() noexcept { tLastError.clear(); }

void SetLastError(const char* text) noexcept {
  try {
    tLastError = text ? text : "";
  } catch (...) {
    tLastError.clear();  // no room for the text: the code alone tells the failure
  }
}

const char* LastError() noexcept { return tLastError.c_str(); }

HRESULT FailureOfCurrentException() noexcept {
  // Handlers go from specific to general: std::exception placed first would also catch ApiError
  // and std::bad_alloc and turn both into E_FAIL.
  try {
    // With no exception being handled, this rethrow ends the program.
    throw;
  } catch (const ApiError& e) {
    return Fail(e.result(), e.what());
  } catch (const CallError& e) {
    return Fail(e.result(), e.what());
  } catch (const ActivationError& e) {
    return Fail(e.result(), e.what());
  } catch (const ConversionError& e) {
    return Fail(DISP_E_TYPEMISMATCH, e.what());
  } catch (const ArrayIndexError& e) {
    return Fail(DISP_E_BADINDEX, e.what());
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY, "недостаточно памяти");
  } catch (const std::invalid_argument& e) {
    return Fail(E_INVALIDARG, e.what());
  } catch (const std::exception& e) {
    return Fail(E_FAIL, e.what());
  } catch (...) {
    return Fail(E_UNEXPECTED, "неизвестное исключение");
  }
}

}  // namespace automation::c_api
