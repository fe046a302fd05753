#pragma once
// An automation object whose methods are a host's C callbacks (am_object_export): the
// equipment manager of a host written in C or over the C interface.
#include "platform/automation/dispatch_object.h"
#include "sdk/c/automation.h"

namespace automation::c_api {

class CallbackObject : public DispatchObject {
 public:
  CallbackObject(const am_callbacks& callbacks, void* context) : callbacks_(callbacks), context_(context) {}

  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** typeInfo) override;
  HRESULT GetIDsOfNames(const Guid& iid, const char* const* names, uint32_t count, LCID lcid, DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const Guid& iid, LCID lcid, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t* argErr) override;
  void BeforeDestroy() noexcept override;

 private:
  HRESULT Run(DISPID dispId, DISPPARAMS& params, Variant* result, EXCEPINFO* excepInfo);

  const am_callbacks callbacks_;
  void* const context_;
};

}  // namespace automation::c_api
