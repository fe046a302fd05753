// The driver's dispatcher served through the platform's IDispatch: an object of the apartment
// model answers the thread that created it and refuses any other with the platform's own code,
// leaving a line in the debug log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "driver/host/base_object.h"
#include "driver/support/folders.h"
#include "platform/automation/win/dispatch_bridge.h"
#include "tests/support/temp_folder.h"

#include <windows.h>
#include <oleauto.h>

namespace halcyra {
namespace {

class EchoObject : public TBaseObject {
 public:
  void Initialize() override {
    AddPublicMethod("Echo", [this](automation::Variant& in, automation::Variant& out, int32_t, std::string&) {
      ++calls;
      out = in;
      return 0;
    });
  }
  int calls = 0;
};

HRESULT CallEcho(::IDispatch* object) {
  std::wstring name = L"Echo";
  LPOLESTR names[] = {name.data()};
  ::DISPID id = DISPID_UNKNOWN;
  const HRESULT looked = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(looked)) return looked;
  VARIANT args[3];
  for (VARIANT& a : args) VariantInit(&a);
  args[2].vt = VT_I4;  // InData, last-first
  args[2].lVal = 5;
  args[0].vt = VT_I4;  // TimeOut
  ::DISPPARAMS params{args, nullptr, 3, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT status =
      object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  VariantClear(&result);
  return status;
}

std::string DebugLogText(const std::filesystem::path& root) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

TEST(DispatcherThread, OnlyTheCreatingThreadIsServed) {
  const test::TempFolder data;
  const test::ScopedEnvironment root(kDataRootVariable, data.Utf8());
  auto object = automation::CreateObject<EchoObject>();
  ::IDispatch* exported = automation::win::ExportObject(object);

  EXPECT_EQ(CallEcho(exported), S_OK);
  HRESULT foreign = S_OK;
  std::thread([&] { foreign = CallEcho(exported); }).join();
  EXPECT_EQ(foreign, RPC_E_WRONG_THREAD);  // the platform's own value
  EXPECT_EQ(object->calls, 1);
  EXPECT_NE(DebugLogText(data.path()).find("WRONG THREAD"), std::string::npos);

  exported->Release();
}

}  // namespace
}  // namespace halcyra
