// A small in-process server for the tests of the Windows server support: one class,
// "halcyraTest.Echo", whose object echoes a value, fails with a Cyrillic text and fills an
// argument passed by reference, as the driver's objects do through the same layers.
#include <atomic>
#include <cctype>
#include <string>

#include "platform/automation/win/module_server.h"
#include "platform/automation/variant.h"

#include <windows.h>

namespace {

using automation::Guid;
using automation::Variant;

// Serves one scriptable object from a DLL. The exported functions at the end hand each request to
// a single server object, whose class entry carries a lambda that makes a new EchoObject. A caller
// turns a name into a number with GetIDsOfNames and passes that number to Invoke, so the two must
// agree on the numbering. The object lives by its reference count and deletes itself in Release.
class EchoObject final : public automation::IDispatch {
 public:
  automation::HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == automation::IID_IUnknown || iid == automation::IID_IDispatch) {
      // The caller gets a reference of its own and must Release it.
      AddRef();
      *object = static_cast<automation::IDispatch*>(this);
      return 0;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    // Kept in a local because the member is gone once the object is deleted.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  automation::HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 0;
    return 0;
  }
  automation::HRESULT GetTypeInfo(uint32_t, automation::LCID, automation::ITypeInfo**) override { return E_NOTIMPL; }
  automation::HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, automation::LCID,
                                    automation::DISPID* ids) override {
    static const char* const kNames[] = {"Echo", "Fail", "Fill"};
    automation::HRESULT result = 0;
    for (uint32_t i = 0; i < count; ++i) {
      ids[i] = -1;
      for (int n = 0; n < 3; ++n) {
        // Case is ignored, and the number is the position plus one: "fill" matches index 2 and
        // gives 3, the case Invoke uses for it.
        if (_stricmp(names[i], kNames[n]) == 0) ids[i] = n + 1;
      }
      // One unknown name fails the call, yet the rest are still resolved: "Echo", "Nope" gives 1
      // and -1.
      if (ids[i] == -1) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  automation::HRESULT Invoke(automation::DISPID id, const Guid&, automation::LCID, uint16_t,
                             automation::DISPPARAMS* params, Variant* result, automation::EXCEPINFO* failure,
                             uint32_t*) override {
    switch (id) {
      case 1:
        // Checked before rgvarg[0] is read, since an empty call has no such element.
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        if (result) *result = params->rgvarg[0].Value();
        return 0;
      case 2:
        if (failure) {
          failure->bstrSource = "halcyraTest";
          failure->bstrDescription = "Нет связи с терминалом";
          failure->scode = E_FAIL;
        }
        // Returned even when the caller passed no record for the details.
        return DISP_E_EXCEPTION;
      case 3:
        if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
        params->rgvarg[0].SetReferenced(Variant("готово"));
        return 0;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~EchoObject() = default;
  // Starts at zero, so a holder must AddRef before its Release; otherwise the count wraps and the
  // object is never deleted.
  std::atomic<uint32_t> references_{0};
};

HMODULE gModule = nullptr;

automation::win::PlatformServer& Server() {
  // Built on the first call, so gModule has been set by DllMain by then; a namespace-scope object
  // would be constructed before that and see null.
  static automation::win::PlatformServer server(
      gModule, {{Guid{0x5B0E3C1A, 0x7F64, 0x4E2B, {0x9C, 0x3D, 0x2A, 0x81, 0xF4, 0xD6, 0xB9, 0x07}}, "halcyraTest.Echo",
                 "Echo test object", "Both", [] { return automation::DispatchPtr(new EchoObject); }}});
  return server;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = module;
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return Server().GetClassObject(clsid, iid, object);
}
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return Server().CanUnloadNow(); }
HRESULT STDAPICALLTYPE DllRegisterServer() { return Server().RegisterServer(); }
HRESULT STDAPICALLTYPE DllUnregisterServer() { return Server().UnregisterServer(); }
// BOOL is an int, so any nonzero value counts as install.
HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR cmdLine) { return Server().Install(install != FALSE, cmdLine); }

}  // extern "C"
