#include "driver/host/member_names.h"

#include "driver/host/base_object.h"
#include "platform/automation/com_ptr.h"
#include "platform/automation/ref_counted.h"

namespace halcyra {
namespace {

using automation::HRESULT;

class TMemberNames final : public automation::RefCounted<TMemberNames, automation::IMemberNames> {
 public:
  explicit TMemberNames(TBaseObject& Owner) : RefCounted(1), FOwner(&Owner) {}

  HRESULT QueryInterface(const automation::Guid& iid, void** object) override {
    if (object == nullptr) return automation::E_POINTER;
    if (iid == automation::IID_IMemberNames || iid == automation::IID_IUnknown) {
      *object = static_cast<automation::IMemberNames*>(this);
      AddRef();
      return automation::S_OK;
    }
    *object = nullptr;
    return automation::E_NOINTERFACE;
  }
  HRESULT GetMemberNames(std::vector<std::string>* names) override {
    if (names == nullptr) return automation::E_POINTER;
    try {
      names->clear();
      for (const TMethodStruct& method : FOwner->Methods()) names->push_back(method.Name);
      return automation::S_OK;
    } catch (...) {
      return automation::E_OUTOFMEMORY;
    }
  }

 private:
  friend RefCounted;
  ~TMemberNames() override = default;

  automation::ComPtr<TBaseObject> FOwner;
};

}  // namespace

automation::IMemberNames* NewMemberNames(TBaseObject& Owner) { return new TMemberNames(Owner); }

}  // namespace halcyra
