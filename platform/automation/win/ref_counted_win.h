#pragma once
// The runtime's reference counting (ref_counted.h) for objects that implement one of the
// platform's interfaces, which are called with the platform's calling convention. Include it
// after the platform's headers.
#include <type_traits>

#include "platform/automation/ref_counted.h"

namespace automation {

// The platform's interfaces are destroyed through Release only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Derived, class Interface>
class RefCounted<Derived, Interface, std::enable_if_t<std::is_base_of_v<::IUnknown, Interface>>> : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return count_.Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return count_.Drop(this); }

 protected:
  explicit RefCounted(ULONG initial) noexcept : count_(initial) {}

 private:
  friend class ReferenceCount<ULONG>;
  // The platform's interfaces have no virtual destructor: the object is deleted as what it is.
  void DestroyLastReference() noexcept { delete static_cast<Derived*>(this); }

  ReferenceCount<ULONG> count_;
};
#pragma GCC diagnostic pop

}  // namespace automation
