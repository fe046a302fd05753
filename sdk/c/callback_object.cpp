#include "sdk/c/callback_object.h"

#include <string>
#include <vector>

#include "sdk/c/api_guard.h"
#include "sdk/c/handles.h"

namespace automation::c_api {

HRESULT CallbackObject::GetTypeInfoCount(uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CallbackObject::GetTypeInfo(uint32_t, LCID, ITypeInfo** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT CallbackObject::GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, LCID, DISPID* dispIds) {
  if (!names || !dispIds || count == 0 || !names[0]) return E_INVALIDARG;
  int32_t id = -1;
  try {
    id = callbacks_.find_method(context_, names[0]);
  } catch (...) {
    return FailureOfCurrentException();  // a C++ host's callback: its exception stops here
  }
  dispIds[0] = id < 0 ? DISPID_UNKNOWN : id;
  for (uint32_t i = 1; i < count; ++i) dispIds[i] = DISPID_UNKNOWN;  // no named arguments
  if (id < 0) return DISP_E_UNKNOWNNAME;
  return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CallbackObject::Invoke(DISPID dispId, const Guid&, LCID, uint16_t flags, DISPPARAMS* params, Variant* result,
                               EXCEPINFO* excepInfo, uint32_t*) {
  if (dispId < 0) return DISP_E_MEMBERNOTFOUND;
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!params || (params->cArgs > 0 && !params->rgvarg)) return E_INVALIDARG;
  if (params->cNamedArgs > 0) return DISP_E_BADPARAMCOUNT;
  try {
    return Run(dispId, *params, result, excepInfo);
  } catch (...) {
    const HRESULT hr = FailureOfCurrentException();
    if (excepInfo) {
      *excepInfo = EXCEPINFO{};
      excepInfo->scode = hr;
      excepInfo->bstrDescription = LastError();
    }
    return DISP_E_EXCEPTION;
  }
}

HRESULT CallbackObject::Run(DISPID dispId, DISPPARAMS& params, Variant* result, EXCEPINFO* excepInfo) {
  // Call order for the host: the first argument first. A copy of a reference still reaches the
  // caller's storage, so by-reference arguments stay writable.
  std::vector<am_variant> args(params.cArgs);
  std::vector<am_variant*> pointers(params.cArgs);
  for (uint32_t i = 0; i < params.cArgs; ++i) {
    args[i].value = params.rgvarg[params.cArgs - 1 - i];
    pointers[i] = &args[i];
  }
  am_variant answer;
  ClearLastError();
  const HRESULT hr = callbacks_.invoke(context_, dispId, pointers.data(), pointers.size(), &answer);
  if (Failed(hr)) {
    // Without a description the code alone is the answer, as the callback gave it.
    if (!*LastError()) return hr;
    if (excepInfo) {
      *excepInfo = EXCEPINFO{};
      excepInfo->scode = hr;
      excepInfo->bstrDescription = LastError();
    }
    return DISP_E_EXCEPTION;
  }
  if (result) *result = std::move(answer.value);
  return S_OK;
}

void CallbackObject::BeforeDestroy() noexcept {
  if (callbacks_.release) callbacks_.release(context_);
}

}  // namespace automation::c_api
