#pragma once
// Base of the runtime's automation objects: thread-safe reference counting, interface lookup for
// IUnknown and IDispatch, the apartment (creating thread) an object of the apartment model is
// bound to, and a creation step that runs after construction so that it may call virtual
// operations of the finished object.
#include <atomic>
#include <utility>

#include "platform/automation/apartment.h"
#include "platform/automation/com_ptr.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/export.h"

namespace automation {

class AUTOMATION_API DispatchObject : public IDispatch {
 public:
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT QueryInterface(const Guid& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Runs once, right after construction, through CreateObject.
  virtual void Initialize();
  // Runs once when the last reference goes, while the object is still whole, so that teardown
  // may call virtual operations of the finished object. References taken and dropped here do
  // not destroy the object a second time.
  virtual void BeforeDestroy() noexcept;

  // The thread that constructed the object.
  const Apartment& HomeApartment() const noexcept { return apartment_; }

 protected:
  DispatchObject();
  ~DispatchObject() override;

 private:
  std::atomic<uint32_t> references_{0};
  const Apartment apartment_;
};

// Constructs an object, runs its Initialize and hands out the first reference. When Initialize
// throws, the object is destroyed and the exception propagates.
template <class T, class... Args>
ComPtr<T> CreateObject(Args&&... args) {
  ComPtr<T> object(new T(std::forward<Args>(args)...));
  object->Initialize();
  return object;
}

}  // namespace automation
