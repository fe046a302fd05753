// An in-process server built on the Windows server support, used the platform's way: registered
// per user (DllInstall "user") and per machine (DllRegisterServer), found by ProgID, created by
// the platform's activation, called late-bound, and unregistered again.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace {

// Both constants must match the class entry compiled into the test server: its Guid, written in
// braces, is the last part of the key, and its name is this ProgID.
const wchar_t kProgId[] = L"halcyraTest.Echo";
const wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{5B0E3C1A-7F64-4E2B-9C3D-2A81F4D6B907}";

using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);
using Plain = HRESULT(STDAPICALLTYPE*)();

// A null `name` reads the key's default value. A missing key, a missing value and a value that is
// not REG_SZ make RegGetValueW fail alike, so "<absent>" stands for each of them.
std::wstring ReadText(HKEY root, const std::wstring& key, const wchar_t* name = nullptr) {
  wchar_t buffer[512] = {};
  // The size is in bytes, not characters: 1024 less 2 leaves the last wchar_t as the zero of the
  // initializer.
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return L"<absent>";
  return buffer;
}

// Loads the server library directly and takes its exports by name, so a test can register it
// without an outside tool. UseTheClass then goes through the registry and COM instead, which works
// only while the class is registered.
class ModuleServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    module_ = LoadLibraryW(L"automation_test_server.dll");
    ASSERT_NE(module_, nullptr);
    GetModuleFileNameW(module_, path_, MAX_PATH);
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types.
    install_ = reinterpret_cast<Install>(reinterpret_cast<void*>(GetProcAddress(module_, "DllInstall")));
    register_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
    unregister_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(GetProcAddress(module_, "DllUnregisterServer")));
    canUnload_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    ASSERT_TRUE(install_ && register_ && unregister_ && canUnload_);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the pointers may still be
    // null. Unregistering comes before FreeLibrary because the function's code lies in the module,
    // and it clears up after a test that stopped halfway.
    if (unregister_) unregister_();
    if (module_) FreeLibrary(module_);
    CoUninitialize();
  }

  // Creates the class by ProgID through the platform and calls its operations.
  void UseTheClass() {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
    IDispatch* object = nullptr;
    // InprocServer32 holds the path of the module that SetUp loaded, so COM gets that same loaded
    // module, and canUnload_ below sees the object created here.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE) << "an object is alive";

    LPOLESTR names[] = {const_cast<LPOLESTR>(L"NoSuchName"), const_cast<LPOLESTR>(L"echo"),
                        const_cast<LPOLESTR>(L"Fail")};
    DISPID ids[3] = {};
    // Names are asked for one at a time because in a single call the names after the first would
    // mean the parameters of the first. The lower-case "echo" has to find the server's "Echo".
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names + 1, 1, LOCALE_USER_DEFAULT, ids + 1), S_OK);
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names + 2, 1, LOCALE_USER_DEFAULT, ids + 2), S_OK);

    VARIANT argument, result;
    VariantInit(&argument);
    VariantInit(&result);
    // The variant owns this BSTR until VariantClear below. The echoed result has to be cleared
    // separately, which also leaves it empty for the next Invoke.
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(L"Оплата услуги");
    DISPPARAMS one{&argument, nullptr, 1, 0};
    ASSERT_EQ(object->Invoke(ids[1], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &one, &result, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"Оплата услуги");
    VariantClear(&result);
    VariantClear(&argument);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // On DISP_E_EXCEPTION the strings of the record belong to the caller, hence the three frees
    // below. SysFreeString accepts null, so a field the server left unset needs no check.
    EXCEPINFO failure{};
    EXPECT_EQ(object->Invoke(ids[2], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, &failure, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_STREQ(failure.bstrDescription, L"Нет связи с терминалом");
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrDescription);
    SysFreeString(failure.bstrHelpFile);

    // The release has to come before the second question to canUnload_: the live object is what
    // made the first answer S_FALSE.
    object->Release();
    EXPECT_EQ(canUnload_(), S_OK) << "every object released";
  }

  HMODULE module_ = nullptr;
  wchar_t path_[MAX_PATH + 1] = {};
  Install install_ = nullptr;
  Plain register_ = nullptr;
  Plain unregister_ = nullptr;
  Plain canUnload_ = nullptr;
};

// Runs one cycle per registry root: register, read the entries back, unregister, and see them
// gone. Both cases use the same key paths under different roots, so entries left by the first case
// would show up in the second as an untouched root that is not "<absent>".
TEST_F(ModuleServer, RegisteredPerUserOrPerMachineAndCreatedByProgId) {
  struct Case {
    const char* what;
    HKEY root;
    bool perUser;
  };
  const Case cases[] = {{"per user", HKEY_CURRENT_USER, true}, {"per machine", HKEY_LOCAL_MACHINE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "User" here and "user" when unregistering show that the letter case of the command does not
    // matter.
    ASSERT_EQ(c.perUser ? install_(TRUE, L"User") : register_(), S_OK);
    const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
    EXPECT_EQ(ReadText(c.root, server), path_);
    EXPECT_EQ(ReadText(c.root, server, L"ThreadingModel"), L"Both");
    EXPECT_EQ(ReadText(c.root, std::wstring(kClassKey) + L"\\ProgID"), kProgId);
    EXPECT_EQ(ReadText(c.root, L"Software\\Classes\\halcyraTest.Echo\\CLSID"),
              L"{5B0E3C1A-7F64-4E2B-9C3D-2A81F4D6B907}");
    // The other registry stays untouched.
    EXPECT_EQ(ReadText(c.perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, server), L"<absent>");

    // Windows shows per-user classes in the class root; Wine 8 shows only the machine's, so
    // activation by ProgID is shown on the machine's entries here.
    if (!c.perUser) UseTheClass();

    ASSERT_EQ(c.perUser ? install_(FALSE, L"user") : unregister_(), S_OK);
    EXPECT_EQ(ReadText(c.root, server), L"<absent>");
    EXPECT_EQ(ReadText(c.root, L"Software\\Classes\\halcyraTest.Echo\\CLSID"), L"<absent>");
    CLSID clsid;
    // With the ProgID's CLSID entry gone the name must no longer resolve, whichever root it had
    // been written to.
    EXPECT_NE(CLSIDFromProgID(kProgId, &clsid), S_OK);
  }
}

// Unregistering has to compare the class identifier stored under the ProgID with its own: the
// CLSID key goes, while a ProgID that now points to another class stays as it is.
TEST_F(ModuleServer, UnregisteringLeavesANameAnotherClassTookOver) {
  ASSERT_EQ(install_(TRUE, L"user"), S_OK);
  const wchar_t other[] = L"{11111111-2222-3333-4444-555555555555}";
  // `sizeof other` counts bytes with the closing zero, as REG_SZ data requires: 39 characters make
  // 78 bytes.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Classes\\halcyraTest.Echo\\CLSID", nullptr, REG_SZ, other,
                            sizeof other),
            ERROR_SUCCESS);
  ASSERT_EQ(install_(FALSE, L"user"), S_OK);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kClassKey) + L"\\InprocServer32"), L"<absent>");
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, L"Software\\Classes\\halcyraTest.Echo\\CLSID"), other);
  // The server has just left this key in place, so the test deletes it itself; otherwise it would
  // stay in the user's registry.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\halcyraTest.Echo");
}

}  // namespace
