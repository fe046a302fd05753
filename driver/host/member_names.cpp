#include "driver/host/member_names.h"

#include <atomic>

#include "driver/host/base_object.h"
#include "platform/automation/com_ptr.h"

namespace halcyra {
namespace {

using automation::HRESULT;

class TMemberNames final : public automation::IMemberNames {
 public:
  explicit TMemberNames(TBaseObject& Owner) : FOwner(&Owner) {}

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
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override {
    const uint32_t left = --FReferences;
    if (left == 0) delete this;
    return left;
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
  ~TMemberNames() override = default;

  automation::ComPtr<TBaseObject> FOwner;
  std::atomic<uint32_t> FReferences{1};
};

}  // namespace

automation::IMemberNames* NewMemberNames(TBaseObject& Owner) { return new TMemberNames(Owner); }

}  // namespace halcyra
