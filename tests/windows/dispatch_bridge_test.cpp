// Objects crossing between the platform and the runtime: a runtime object called through the
// platform's IDispatch as a script calls the module, and a platform object (the host's own, as
// its equipment manager) called through the runtime's IDispatch as the module calls it back.
// Names, failures with their text, values written back through references, identity when an
// object crosses back, and references released once both sides are done.
#include <gtest/gtest.h>

#include "platform/automation/errors.h"
#include "platform/automation/variant.h"
#include "platform/automation/win/dispatch_bridge.h"
#include "platform/automation/win/variant_bridge.h"

#include <windows.h>
#include <oleauto.h>
#include <dispex.h>

#include <cwchar>
#include <string>
#include <vector>

namespace automation::win {
namespace {

// Owns one VARIANT for the length of a scope. VariantInit makes it VT_EMPTY, so the destructor's
// VariantClear finds a valid type even when a test stops early, and whatever was stored by then (a
// string, an array, a counted object) is given up there. Contents held this way must not be freed
// by hand as well.
struct PlatformVariant {
  PlatformVariant() { VariantInit(&value); }
  ~PlatformVariant() { VariantClear(&value); }
  VARIANT value;
};

// A runtime object with a few operations; counts its references so that leaks show.
class RuntimeObject final : public automation::IDispatch {
 public:
  enum : automation::DISPID { kEcho = 1, kFail, kFill, kAsk, kDrop };

  automation::HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (iid == automation::IID_IUnknown || iid == automation::IID_IDispatch) {
      AddRef();
      *object = this;
      return 0;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++references; }
  uint32_t Release() override { return --references; }
  automation::HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 0;
    return 0;
  }
  automation::HRESULT GetTypeInfo(uint32_t, automation::LCID, automation::ITypeInfo**) override { return E_NOTIMPL; }
  automation::HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, automation::LCID,
                                    automation::DISPID* ids) override {
    automation::HRESULT result = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = names[i];
      ids[i] = name == "Echo"   ? kEcho
               : name == "Fail" ? kFail
               : name == "Fill" ? kFill
               : name == "Ask"  ? kAsk
               : name == "Drop" ? kDrop
                                : -1;
      if (ids[i] == -1) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  automation::HRESULT Invoke(automation::DISPID id, const Guid&, automation::LCID, uint16_t,
                             automation::DISPPARAMS* params, Variant* result, automation::EXCEPINFO* failure,
                             uint32_t*) override {
    switch (id) {
      case kEcho:
        if (result) *result = params->rgvarg[0];
        return 0;
      case kFail:
        failure->bstrSource = "Тест";
        failure->bstrDescription = "Нет связи с терминалом";
        failure->scode = E_FAIL;
        return DISP_E_EXCEPTION;
      case kFill:
        // Fill(out): the caller's storage gets a text.
        params->rgvarg[0].SetReferenced(Variant("готово"));
        return 0;
      case kAsk: {
        // Ask(object, name): calls `name` of an object handed in, with no arguments.
        DispatchPtr object = params->rgvarg[1].ToObject();
        const std::string name = params->rgvarg[0].ToText();
        const char* names[] = {name.c_str()};
        automation::DISPID found = -1;
        const automation::HRESULT looked = object->GetIDsOfNames(Guid{}, names, 1, 0, &found);
        if (looked < 0) return looked;
        automation::DISPPARAMS none;
        return object->Invoke(found, Guid{}, 0, 1, &none, result, failure, nullptr);
      }
      case kDrop:
        // The caller drops its last reference to the platform object inside the call.
        dropDuringCall->Release();
        referencesAfterDrop = references;
        return 0;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

  uint32_t references = 0;
  ::IDispatch* dropDuringCall = nullptr;
  uint32_t referencesAfterDrop = 0;
};

// A platform object, as a host writes one: Answer() gives 42, Boom() fails with a text,
// SetOut(out) writes a text through the reference.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class HostObject final : public ::IDispatch {
 public:
  ::HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, ::IID_IUnknown) || IsEqualIID(iid, ::IID_IDispatch)) {
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  ::HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  ::HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, ::LCID, ::ITypeInfo**) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, ::LCID, ::DISPID* ids) override {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = _wcsicmp(names[i], L"Answer") == 0   ? 1
               : _wcsicmp(names[i], L"Boom") == 0   ? 2
               : _wcsicmp(names[i], L"SetOut") == 0 ? 3
                                                    : DISPID_UNKNOWN;
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }
  ::HRESULT STDMETHODCALLTYPE Invoke(::DISPID id, REFIID, ::LCID, WORD, ::DISPPARAMS* params, VARIANT* result,
                                     ::EXCEPINFO* failure, UINT*) override {
    switch (id) {
      case 1:
        if (result) {
          result->vt = VT_I4;
          result->lVal = 42;
        }
        return S_OK;
      case 2:
        *failure = {};
        failure->bstrSource = SysAllocString(L"Касса");
        failure->bstrDescription = SysAllocString(L"Принтер не готов");
        failure->scode = E_FAIL;
        return DISP_E_EXCEPTION;
      case 3: {
        if (params->cArgs != 1 || params->rgvarg[0].vt != (VT_BYREF | VT_VARIANT)) return DISP_E_TYPEMISMATCH;
        VARIANT* out = params->rgvarg[0].pvarVal;
        VariantClear(out);
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocString(L"чек напечатан");
        return S_OK;
      }
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

  ULONG references = 1;  // the test's own
};
#pragma GCC diagnostic pop

::DISPID IdOf(::IDispatch* object, const wchar_t* name, HRESULT* status = nullptr) {
  // GetIDsOfNames takes non-const strings, hence the writable copy.
  std::wstring text = name;
  LPOLESTR names[] = {text.data()};
  ::DISPID id = 0;
  const HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  // The id is returned even when the lookup failed, so a caller that needs to know asks for the
  // status.
  if (status) *status = result;
  return id;
}

// Calls a method of a platform object with arguments given first-to-last.
HRESULT CallPlatform(::IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result,
                     ::EXCEPINFO* failure) {
  // DISPPARAMS keeps arguments last to first: {host, "Answer"} becomes rgvarg[0] = "Answer" and
  // rgvarg[1] = host. The VARIANTs are copied as plain structures, without VariantCopy, so their
  // strings and objects still belong to the caller and must not be cleared here. An empty list
  // gives cArgs 0.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  ::DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  UINT badArg = 0;
  // Both flags together (1 | 2 = 3) are what a script sends for a name in an expression, where a
  // method and a property look alike.
  return object->Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                        &params, result, failure, &badArg);
}

// A null BSTR stands for an empty string by convention. SysStringLen reads the stored length, so
// text with embedded zero characters stays whole.
std::wstring Wide(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

TEST(ExportedObject, NamesAndValuesReachTheRuntimeObject) {
  RuntimeObject object;
  ::IDispatch* exported = ExportObject(DispatchPtr(&object));
  ASSERT_NE(exported, nullptr);

  HRESULT status = S_OK;
  EXPECT_EQ(IdOf(exported, L"Echo", &status), RuntimeObject::kEcho);
  EXPECT_EQ(status, S_OK);
  EXPECT_EQ(IdOf(exported, L"NoSuchName", &status), DISPID_UNKNOWN);
  EXPECT_EQ(status, DISP_E_UNKNOWNNAME);

  // Values go in converted and come back converted: text in UTF-16, arrays with their bounds.
  struct Case {
    const char* what;
    Variant value;
  };
  const Case cases[] = {
      {"integer", Variant(int32_t(-7))},
      {"text", Variant("Оплата услуги")},
      {"array", Variant::Array({Variant(int32_t(1)), Variant("два")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatformVariant argument, answer;
    ToPlatform(c.value, &argument.value);
    ASSERT_EQ(CallPlatform(exported, L"Echo", {argument.value}, &answer.value, nullptr), S_OK);
    EXPECT_EQ(FromPlatform(answer.value), c.value);
  }

  // An omitted optional argument reaches the object as nothing given; an array the bridge cannot
  // read is the caller's type mismatch.
  PlatformVariant omitted, answer;
  omitted.value.vt = VT_ERROR;
  omitted.value.scode = DISP_E_PARAMNOTFOUND;
  ASSERT_EQ(CallPlatform(exported, L"Echo", {omitted.value}, &answer.value, nullptr), S_OK);
  EXPECT_EQ(FromPlatform(answer.value), Variant());
  PlatformVariant unread;
  unread.value.vt = VT_ARRAY | VT_UNKNOWN;
  unread.value.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  EXPECT_EQ(CallPlatform(exported, L"Echo", {unread.value}, &answer.value, nullptr), DISP_E_TYPEMISMATCH);

  // No type library: the platform's answer for that is "not implemented".
  ::ITypeInfo* info = reinterpret_cast<::ITypeInfo*>(1);
  EXPECT_EQ(exported->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);

  EXPECT_EQ(exported->Release(), 0u);
  EXPECT_EQ(object.references, 0u);
}

// A caller may drop its last reference inside a call: the platform object, and through it the
// runtime object, stay until the call has answered.
TEST(ExportedObject, ACallHoldsItsObjectToTheEnd) {
  RuntimeObject object;
  ::IDispatch* exported = ExportObject(DispatchPtr(&object));
  object.dropDuringCall = exported;
  PlatformVariant answer;
  EXPECT_EQ(CallPlatform(exported, L"Drop", {}, &answer.value, nullptr), S_OK);
  EXPECT_EQ(object.referencesAfterDrop, 1u);
  EXPECT_EQ(object.references, 0u);
  EXPECT_EQ(LiveExports(), 0);
}

// Script hosts may hand the result slot over uninitialised: it is written, never freed first.
TEST(ExportedObject, TheResultSlotIsOutputOnly) {
  RuntimeObject object;
  ::IDispatch* exported = ExportObject(DispatchPtr(&object));
  PlatformVariant argument;
  ToPlatform(Variant(int32_t(5)), &argument.value);
  // A bare VARIANT on purpose: the constructor of PlatformVariant would initialise the slot and
  // hide the case under test.
  VARIANT answer;
  answer.vt = 0x7FFF;  // no type at all: freeing it would fail
  ASSERT_EQ(CallPlatform(exported, L"Echo", {argument.value}, &answer, nullptr), S_OK);
  EXPECT_EQ(FromPlatform(answer), Variant(int32_t(5)));
  // By now the slot holds a real type, so it can be cleared; no destructor does it for a bare
  // VARIANT.
  VariantClear(&answer);
  EXPECT_EQ(exported->Release(), 0u);
}

TEST(ExportedObject, FailureTextReachesTheCaller) {
  RuntimeObject object;
  ::IDispatch* exported = ExportObject(DispatchPtr(&object));
  ::EXCEPINFO failure{};
  PlatformVariant answer;
  EXPECT_EQ(CallPlatform(exported, L"Fail", {}, &answer.value, &failure), DISP_E_EXCEPTION);
  EXPECT_EQ(Wide(failure.bstrSource), L"Тест");
  EXPECT_EQ(Wide(failure.bstrDescription), L"Нет связи с терминалом");
  EXPECT_EQ(failure.scode, E_FAIL);
  SysFreeString(failure.bstrSource);
  SysFreeString(failure.bstrDescription);
  // `failure` starts zeroed and SysFreeString accepts null, so this works whether or not a help
  // file was set.
  SysFreeString(failure.bstrHelpFile);
  exported->Release();
  EXPECT_EQ(object.references, 0u);
}

TEST(ExportedObject, ReferencedArgumentsAreWrittenBack) {
  RuntimeObject object;
  ::IDispatch* exported = ExportObject(DispatchPtr(&object));
  // A script passes a variant by reference; a compiled host may pass typed text storage.
  {
    PlatformVariant storage;
    VARIANT reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &storage.value;
    ASSERT_EQ(CallPlatform(exported, L"Fill", {reference}, nullptr, nullptr), S_OK);
    ASSERT_EQ(storage.value.vt, VT_BSTR);
    EXPECT_EQ(Wide(storage.value.bstrVal), L"готово");
  }
  {
    BSTR text = SysAllocString(L"старое");
    VARIANT reference;
    reference.vt = VT_BYREF | VT_BSTR;
    reference.pbstrVal = &text;
    ASSERT_EQ(CallPlatform(exported, L"Fill", {reference}, nullptr, nullptr), S_OK);
    EXPECT_EQ(Wide(text), L"готово");
    SysFreeString(text);
  }
  {
    // Storage the text cannot go into: a type mismatch, the storage untouched.
    LONG number = 5;
    VARIANT reference;
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &number;
    EXPECT_NE(CallPlatform(exported, L"Fill", {reference}, nullptr, nullptr), S_OK);
    EXPECT_EQ(number, 5);
  }
  exported->Release();
  EXPECT_EQ(object.references, 0u);
}

// A script engine's object: names answered through IDispatchEx only, as Wine's VBScript classes
// do; otherwise the host object above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ScriptObject final : public ::IDispatchEx {
 public:
  ::HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    static constexpr ::IID kDispatchEx{0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
    if (IsEqualIID(iid, ::IID_IUnknown) || IsEqualIID(iid, ::IID_IDispatch) || IsEqualIID(iid, kDispatchEx)) {
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  ::HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return host.GetTypeInfoCount(count); }
  ::HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, ::LCID, ::ITypeInfo**) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, ::LCID, ::DISPID*) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE Invoke(::DISPID id, REFIID iid, ::LCID lcid, WORD flags, ::DISPPARAMS* params,
                                     VARIANT* result, ::EXCEPINFO* failure, UINT* argErr) override {
    return host.Invoke(id, iid, lcid, flags, params, result, failure, argErr);
  }
  ::HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD, ::DISPID* id) override {
    LPOLESTR names[] = {name};
    const HRESULT result = host.GetIDsOfNames(IID_NULL, names, 1, 0, id);
    return result == DISP_E_UNKNOWNNAME ? DISP_E_MEMBERNOTFOUND : result;
  }
  ::HRESULT STDMETHODCALLTYPE InvokeEx(::DISPID, ::LCID, WORD, ::DISPPARAMS*, VARIANT*, ::EXCEPINFO*,
                                       ::IServiceProvider*) override {
    return E_NOTIMPL;
  }
  ::HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(::DISPID) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetMemberProperties(::DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetMemberName(::DISPID, BSTR*) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, ::DISPID, ::DISPID*) override { return E_NOTIMPL; }
  ::HRESULT STDMETHODCALLTYPE GetNameSpaceParent(::IUnknown**) override { return E_NOTIMPL; }

  HostObject host;
  ULONG references = 1;  // the test's own
};
#pragma GCC diagnostic pop

// `imported` lives in an inner scope so that its hold is gone before the count is read; the 1 that
// remains is the test's own.
TEST(ImportedObject, NamesOfAScriptObjectAreFoundThroughIDispatchEx) {
  ScriptObject script;
  {
    DispatchPtr imported = ImportObject(&script);
    ASSERT_TRUE(imported);
    automation::DISPID id = 0;
    const char* unknown[] = {"Vanish"};
    EXPECT_EQ(imported->GetIDsOfNames(Guid{}, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    const char* answer[] = {"ANSWER"};
    // GetIDsOfNames of the script object answers E_NOTIMPL, so success here means that GetDispID
    // was asked.
    ASSERT_EQ(imported->GetIDsOfNames(Guid{}, answer, 1, 0, &id), S_OK);
    automation::DISPPARAMS none;
    Variant result;
    ASSERT_EQ(imported->Invoke(id, Guid{}, 0, 1, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result, Variant(int32_t(42)));
  }
  EXPECT_EQ(script.references, 1u);
}

TEST(ImportedObject, TheRuntimeCallsAHostObject) {
  HostObject host;
  {
    DispatchPtr imported = ImportObject(&host);
    ASSERT_TRUE(imported);

    const char* unknown[] = {"Vanish"};
    automation::DISPID id = 0;
    EXPECT_EQ(imported->GetIDsOfNames(Guid{}, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);

    const char* answer[] = {"answer"};
    ASSERT_EQ(imported->GetIDsOfNames(Guid{}, answer, 1, 0, &id), S_OK);
    automation::DISPPARAMS none;
    Variant result;
    ASSERT_EQ(imported->Invoke(id, Guid{}, 0, 1, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result, Variant(int32_t(42)));

    const char* boom[] = {"Boom"};
    ASSERT_EQ(imported->GetIDsOfNames(Guid{}, boom, 1, 0, &id), S_OK);
    automation::EXCEPINFO failure;
    // The host allocates its texts as BSTRs; they have to arrive in this record as runtime
    // strings, with the host's return code kept.
    EXPECT_EQ(imported->Invoke(id, Guid{}, 0, 1, &none, &result, &failure, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(failure.bstrSource, "Касса");
    EXPECT_EQ(failure.bstrDescription, "Принтер не готов");

    // Typed storage of ours and a variant of ours both receive what the host wrote.
    std::string text;
    Variant holder;
    // SetOut accepts nothing but a variant reference, so S_OK for both entries shows that the
    // std::string, too, is offered to the host as a variant and filled from it.
    const Variant references[] = {Variant::ByRef(text), Variant::ByRef(holder)};
    const char* setOut[] = {"SetOut"};
    ASSERT_EQ(imported->GetIDsOfNames(Guid{}, setOut, 1, 0, &id), S_OK);
    for (const Variant& reference : references) {
      // A copy, because rgvarg needs a non-const Variant; it still refers to the same `text` or
      // `holder`.
      Variant argument = reference;
      automation::DISPPARAMS one;
      one.rgvarg = &argument;
      one.cArgs = 1;
      EXPECT_EQ(imported->Invoke(id, Guid{}, 0, 1, &one, nullptr, nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(text, "чек напечатан");
    EXPECT_EQ(holder, Variant("чек напечатан"));
  }
  EXPECT_EQ(host.references, 1u);
}

TEST(CrossingObjects, AnObjectComingBackIsTheOriginal) {
  RuntimeObject object;
  HostObject host;
  {
    // Runtime → platform → runtime, and platform → runtime → platform.
    ::IDispatch* exported = ExportObject(DispatchPtr(&object));
    // Compares addresses: a second wrapper around the first would still work when called but would
    // fail here.
    EXPECT_EQ(ImportObject(exported).get(), &object);
    DispatchPtr imported = ImportObject(&host);
    ::IDispatch* back = ExportObject(imported);
    EXPECT_EQ(back, &host);
    // The export hands over a reference even when the object was a platform one from the start.
    back->Release();

    // Inside variants: a host object passed to the runtime object and called from there, as
    // the module calls the host's equipment manager.
    PlatformVariant hostArgument, name, answer;
    hostArgument.value.vt = VT_DISPATCH;
    hostArgument.value.pdispVal = &host;
    // The destructor of `hostArgument` releases pdispVal, so the reference it gives up has to be
    // taken first; otherwise the host would end at 0 instead of 1.
    host.AddRef();
    name.value.vt = VT_BSTR;
    name.value.bstrVal = SysAllocString(L"Answer");
    // The call goes from platform to runtime and back: Ask receives the host as a runtime object,
    // looks up "Answer" there, and the host's 42 returns through both crossings as VT_I4.
    ASSERT_EQ(CallPlatform(exported, L"Ask", {hostArgument.value, name.value}, &answer.value, nullptr), S_OK);
    EXPECT_EQ(answer.value.vt, VT_I4);
    EXPECT_EQ(answer.value.lVal, 42);

    // A runtime object in a variant leaves as a platform object and returns as itself.
    PlatformVariant platform;
    ToPlatform(Variant(DispatchPtr(&object)), &platform.value);
    ASSERT_EQ(platform.value.vt, VT_DISPATCH);
    EXPECT_EQ(FromPlatform(platform.value).ToObject().get(), &object);
    exported->Release();
  }
  // Read after the inner scope, once the variants and `imported` have let go of their references.
  EXPECT_EQ(object.references, 0u);
  EXPECT_EQ(host.references, 1u);
}

}  // namespace
}  // namespace automation::win
