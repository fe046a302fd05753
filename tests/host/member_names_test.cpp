// The method table's names as a tool asks for them: every name GetIDsOfNames resolves, in
// DispID order, and the list object keeps the object alive after the host let go.
#include <gtest/gtest.h>

#include "driver/host/base_object.h"
#include "platform/automation/member_names.h"

namespace halcyra {
namespace {

using namespace automation;

class NamedObject : public TBaseObject {
 public:
  void Initialize() override {
    AddPrivateMethod("Init", [](SafeArray&) { return Variant(true); });
    AddPublicMethod("GetDeviceInfo", [](Variant&, Variant&, int32_t, std::string&) { return 0; });
    AddSpecificMethod("AddTemplate", [](Variant&, Variant&, int32_t, std::string&) { return 0; });
    // Registered again: rebound in place, listed once.
    AddPublicMethod("getdeviceinfo", [](Variant&, Variant&, int32_t, std::string&) { return 1; });
  }
  using TBaseObject::AddPrivateMethod;
  using TBaseObject::AddPublicMethod;
  using TBaseObject::AddSpecificMethod;
  ~NamedObject() override { ++destroyed; }
  static inline int destroyed = 0;
};

ComPtr<IMemberNames> NamesOf(IUnknown& object) {
  void* raw = nullptr;
  EXPECT_EQ(object.QueryInterface(IID_IMemberNames, &raw), S_OK);
  return ComPtr<IMemberNames>::Adopt(static_cast<IMemberNames*>(raw));
}

TEST(MemberNamesTest, ListsTheTableInDispIdOrderAndKeepsTheObject) {
  NamedObject::destroyed = 0;
  ComPtr<IMemberNames> names;
  {
    const ComPtr<NamedObject> object = CreateObject<NamedObject>();
    names = NamesOf(*object);
  }
  // The host's last reference is gone; the list still answers for a live object.
  EXPECT_EQ(NamedObject::destroyed, 0);
  std::vector<std::string> listed;
  ASSERT_EQ(names->GetMemberNames(&listed), S_OK);
  EXPECT_EQ(listed, (std::vector<std::string>{"Init", "GetDeviceInfo", "AddTemplate"}));
  EXPECT_EQ(names->GetMemberNames(nullptr), E_POINTER);
  void* same = nullptr;
  EXPECT_EQ(names->QueryInterface(IID_IDispatch, &same), E_NOINTERFACE);
  EXPECT_EQ(same, nullptr);
  names = nullptr;
  EXPECT_EQ(NamedObject::destroyed, 1);
}

}  // namespace
}  // namespace halcyra
