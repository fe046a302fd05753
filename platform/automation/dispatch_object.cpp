/*
 * Implements the reference counting and interface lookup shared by automation objects; a
 * successful lookup adds a reference, and dropping the last one runs the teardown hook before
 * deletion.
 */
#include "platform/automation/dispatch_object.h"

namespace automation {

DispatchObject::DispatchObject() = default;
DispatchObject::~DispatchObject() = default;

void DispatchObject::Initialize() {}

void DispatchObject::BeforeDestroy() noexcept {}

HRESULT DispatchObject::QueryInterface(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

uint32_t DispatchObject::AddRef() { return ++references_; }

uint32_t DispatchObject::Release() {
  const uint32_t left = --references_;
  if (left == 0) {
    // An AddRef and Release pair inside BeforeDestroy moves the count 1, 2, 1 and so does not
    // reach this branch again.
    references_ = 1;  // held by the teardown itself
    BeforeDestroy();
    delete this;
  }
  return left;
}

}  // namespace automation
