/*
 * Carries late-bound calls between the runtime's IDispatch and the platform's, in both directions.
 * Exported presents a runtime object to platform callers, and Imported presents a platform object
 * to the runtime; each converts names, arguments, results and error details on the way in and out.
 * By-reference arguments go through temporary storage that is copied back only after the call
 * succeeds. ExportObject and ImportObject unwrap an object that already comes from the other side,
 * so one that crosses and returns is the original and not a wrapper around a wrapper.
 */
#include "platform/automation/win/dispatch_bridge.h"

#include <atomic>
#include <string>
#include <vector>

#include "platform/automation/errors.h"
#include "platform/automation/variant.h"
#include "platform/automation/win/variant_bridge.h"

// After the runtime's headers: from here on its colliding names are not used unqualified.
#include <windows.h>
#include <oleauto.h>
#include <dispex.h>

#include "platform/automation/win/ref_counted_win.h"

namespace automation::win {

namespace {

// Asked of a platform object to learn whether it is one of ours; only our exports answer.
constexpr ::GUID kExportedObject = {0x6f1c2b7e, 0x43d2, 0x4a8e, {0x9b, 0x15, 0x2e, 0x71, 0xc4, 0x08, 0xd3, 0x5a}};

// The caller owns the returned string. Empty text becomes a null BSTR, which the platform treats
// as an empty string. The length is passed explicitly, so embedded zero characters survive; TextOf
// reads by length for the same reason.
BSTR NewText(const std::string& utf8) {
  if (utf8.empty()) return nullptr;
  const std::wstring wide = WideFromUtf8(utf8);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string TextOf(BSTR text) { return text ? Utf8FromWide(text, SysStringLen(text)) : std::string(); }

// Owns the platform values of one outgoing call. Every element is initialised up front, so the
// destructor can clear them all even when a conversion throws halfway. Clearing a VT_BYREF value
// does not free what it points to; the holder frees that itself, exactly once.
struct PlatformArgs {
  explicit PlatformArgs(size_t count) : values(count), holders(count) {
    for (size_t i = 0; i < count; ++i) {
      VariantInit(&values[i]);
      VariantInit(&holders[i]);
    }
  }
  ~PlatformArgs() {
    for (size_t i = 0; i < values.size(); ++i) {
      VariantClear(&values[i]);
      VariantClear(&holders[i]);
    }
  }
  std::vector<VARIANT> values;
  std::vector<VARIANT> holders;  // what references among the values point to
};

// The platform's interfaces are destroyed through Release only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
std::atomic<long> gLiveExports{0};

// A reference held for the whole of a call: the caller may drop its last one inside it.
class CallHold {
 public:
  explicit CallHold(::IUnknown* object) : object_(object) { object_->AddRef(); }
  ~CallHold() { object_->Release(); }
  // A copy would release a reference it never took.
  CallHold(const CallHold&) = delete;
  CallHold& operator=(const CallHold&) = delete;

 private:
  ::IUnknown* object_;
};

// A platform-side wrapper that keeps a runtime object alive through inner_. Its methods are called
// from outside the runtime, so those that run the inner object catch exceptions and return a
// status instead.
class Exported final : public RefCounted<Exported, ::IDispatch> {
 public:
  // The count starts at one, which is the reference ExportObject hands to its caller.
  explicit Exported(DispatchPtr inner) : RefCounted(1), inner_(std::move(inner)) { ++gLiveExports; }

  const DispatchPtr& inner() const { return inner_; }

  ::HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Answering kExportedObject is what lets ImportObject recognise the wrapper. The pointer is
    // stored as ::IDispatch* for all three identifiers, and ImportObject relies on that when it
    // casts back.
    if (IsEqualIID(iid, ::IID_IUnknown) || IsEqualIID(iid, ::IID_IDispatch) || IsEqualIID(iid, kExportedObject)) {
      AddRef();
      *object = static_cast<::IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ::HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  // No type library: a late-bound caller asks for names instead.
  ::HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, ::LCID, ::ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }

  ::HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, ::LCID lcid, ::DISPID* ids) override {
    if (count > 0 && (names == nullptr || ids == nullptr)) return E_POINTER;
    try {
      // Sized once and never grown: pointers refers into these strings, and moving them could
      // invalidate it.
      std::vector<std::string> utf8(count);
      std::vector<const char*> pointers(count);
      for (UINT i = 0; i < count; ++i) {
        utf8[i] = names[i] ? Utf8FromWide(names[i], wcslen(names[i])) : std::string();
        pointers[i] = utf8[i].c_str();
      }
      // Starts as -1, the platform's DISPID_UNKNOWN, so names the object leaves unanswered read as
      // unknown. The identifiers are copied out even on failure, which shows the caller which
      // names were missing.
      std::vector<automation::DISPID> found(count, -1);
      const HRESULT result = inner_->GetIDsOfNames(Guid{}, pointers.data(), count, lcid, found.data());
      for (UINT i = 0; i < count; ++i) ids[i] = found[i];
      return result;
    } catch (...) {
      return E_FAIL;
    }
  }

  ::HRESULT STDMETHODCALLTYPE Invoke(::DISPID id, REFIID, ::LCID lcid, WORD flags, ::DISPPARAMS* params,
                                     VARIANT* result, ::EXCEPINFO* exception, UINT* argErr) override {
    // A null params counts as a call without arguments. The shape of the arrays is checked before
    // any element is read.
    const UINT count = params ? params->cArgs : 0;
    const UINT named = params ? params->cNamedArgs : 0;
    if ((count > 0 && params->rgvarg == nullptr) || named > count ||
        (named > 0 && params->rgdispidNamedArgs == nullptr)) {
      return E_INVALIDARG;
    }
    const CallHold hold(this);
    try {
      // References reach the callee as references to a value of ours, written back after it.
      std::vector<Variant> held(count);
      // Arguments keep their positions, so an index reported in argErr fits the caller's array
      // unchanged. Neither vector may grow after this, as args can hold references into held.
      std::vector<Variant> args(count);
      for (UINT i = 0; i < count; ++i) {
        const VARIANT& given = params->rgvarg[i];
        // Caught per argument so that the index of the one that does not convert can be reported.
        try {
          held[i] = FromPlatform(given);
        } catch (const ConversionError&) {
          if (argErr) *argErr = i;
          return DISP_E_TYPEMISMATCH;
        }
        args[i] = (given.vt & VT_BYREF) ? Variant::ByRef(held[i]) : held[i];
      }
      // Copied element by element because the two sides declare their own DISPID types.
      std::vector<automation::DISPID> namedIds(named);
      for (UINT i = 0; i < named; ++i) namedIds[i] = params->rgdispidNamedArgs[i];
      automation::DISPPARAMS inner;
      inner.rgvarg = args.data();
      inner.rgdispidNamedArgs = namedIds.data();
      inner.cArgs = count;
      inner.cNamedArgs = named;

      Variant answer;
      automation::EXCEPINFO failure;
      uint32_t badArg = 0;
      const HRESULT status =
          inner_->Invoke(id, Guid{}, lcid, flags, &inner, result ? &answer : nullptr, &failure, &badArg);
      // On failure nothing is written back and the result slot stays untouched. Error details are
      // filled in only for DISP_E_EXCEPTION, the one status that announces them.
      if (FAILED(status)) {
        if (argErr) *argErr = badArg;
        if (status == DISP_E_EXCEPTION && exception) Fill(failure, exception);
        return status;
      }
      // What the callee left in held goes back to the caller's storage; arguments passed by value
      // are skipped.
      for (UINT i = 0; i < count; ++i) {
        if (params->rgvarg[i].vt & VT_BYREF) WriteBack(held[i], params->rgvarg[i]);
      }
      if (result) {
        // The result slot is the caller's output only: some script hosts hand it over
        // uninitialised, so what it holds is never freed here.
        VariantInit(result);
        ToPlatform(answer, result);
      }
      // The status is passed on as it came, so success codes other than S_OK survive.
      return status;
    } catch (const ConversionError& error) {
      // Reached by conversion errors from the callee, the write-back or the answer; those from
      // reading the arguments have returned above.
      return Raise(error.what(), DISP_E_TYPEMISMATCH, exception);
    } catch (const std::exception& error) {
      return Raise(error.what(), E_FAIL, exception);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  friend RefCounted;
  ~Exported() { --gLiveExports; }

  // Overwrites the target without freeing what it held. The new strings belong to the caller, and
  // the zeroed pfnDeferredFillIn tells it that there is nothing more to fetch.
  static void Fill(const automation::EXCEPINFO& from, ::EXCEPINFO* to) {
    *to = {};
    to->wCode = from.wCode;
    to->bstrSource = NewText(from.bstrSource);
    to->bstrDescription = NewText(from.bstrDescription);
    to->bstrHelpFile = NewText(from.bstrHelpFile);
    to->dwHelpContext = from.dwHelpContext;
    // The platform wants one of the two codes set; a callee that set neither failed all the same.
    to->scode = (from.wCode == 0 && from.scode == 0) ? E_FAIL : from.scode;
  }

  // Gives the caller the message when it supplied a place for it, with the code moved into scode
  // and DISP_E_EXCEPTION as the status. Without that place the bare code is returned.
  static HRESULT Raise(const char* text, HRESULT code, ::EXCEPINFO* exception) {
    if (exception == nullptr) return code;
    automation::EXCEPINFO failure;
    failure.bstrDescription = text;
    failure.scode = code;
    Fill(failure, exception);
    return DISP_E_EXCEPTION;
  }

  DispatchPtr inner_;
};
#pragma GCC diagnostic pop

// The runtime's view of a platform object. It holds one reference of its own on outer_, taken in
// the constructor and given back in the destructor.
class Imported final : public RefCounted<Imported, automation::IDispatch> {
 public:
  explicit Imported(::IDispatch* outer) : RefCounted(1), outer_(outer) { outer_->AddRef(); }

  ::IDispatch* outer() const { return outer_; }

  automation::HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == automation::IID_IUnknown || iid == automation::IID_IDispatch) {
      AddRef();
      *object = static_cast<automation::IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  automation::HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  automation::HRESULT GetTypeInfo(uint32_t, automation::LCID, automation::ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }

  automation::HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t count, automation::LCID lcid,
                                    automation::DISPID* dispIds) override {
    if (count > 0 && (names == nullptr || dispIds == nullptr)) return E_POINTER;
    std::vector<std::wstring> wide(count);
    // The platform declares names as non-const pointers, hence data() on strings that live in
    // wide. That vector must keep its size while the pointers are in use.
    std::vector<LPOLESTR> pointers(count);
    for (uint32_t i = 0; i < count; ++i) {
      wide[i] = WideFromUtf8(names[i] ? names[i] : "");
      pointers[i] = wide[i].data();
    }
    std::vector<::DISPID> found(count, DISPID_UNKNOWN);
    HRESULT result = outer_->GetIDsOfNames(IID_NULL, pointers.data(), count, lcid, found.data());
    // Only E_NOTIMPL leads to the second lookup; an object that answers "unknown name" is
    // believed.
    if (result == E_NOTIMPL) result = DispIdsByName(wide, found);
    for (uint32_t i = 0; i < count; ++i) dispIds[i] = found[i];
    return result;
  }

  automation::HRESULT Invoke(automation::DISPID dispId, const Guid&, automation::LCID lcid, uint16_t flags,
                             automation::DISPPARAMS* params, Variant* result, automation::EXCEPINFO* excepInfo,
                             uint32_t* argErr) override {
    const uint32_t count = params ? params->cArgs : 0;
    const uint32_t named = params ? params->cNamedArgs : 0;
    // Declared outside the try block so that it outlives the call and the write-back, and is
    // cleared on every way out.
    PlatformArgs args(count);
    std::vector<::DISPID> namedIds(named);
    try {
      for (uint32_t i = 0; i < count; ++i) {
        const Variant& given = params->rgvarg[i];
        // Whatever type the reference has, the callee sees a reference to a variant. For a
        // reference to an int32_t of 5 the holder starts with 5; if the callee leaves the text "7"
        // there, SetReferenced converts it and stores 7.
        if (given.IsByRef()) {
          // The callee gets a reference to a platform value; what it leaves there comes back.
          ToPlatform(given.Value(), &args.holders[i]);
          args.values[i].vt = VT_BYREF | VT_VARIANT;
          args.values[i].pvarVal = &args.holders[i];
        } else {
          ToPlatform(given, &args.values[i]);
        }
      }
      for (uint32_t i = 0; i < named; ++i) namedIds[i] = params->rgdispidNamedArgs[i];
    } catch (const ConversionError&) {
      return DISP_E_TYPEMISMATCH;
    }
    ::DISPPARAMS outerParams{args.values.data(), namedIds.data(), count, named};
    VARIANT answer;
    // Initialised before the call, so clearing it later is valid even if the callee never touched
    // it.
    VariantInit(&answer);
    ::EXCEPINFO failure{};
    UINT badArg = 0;
    const HRESULT status =
        outer_->Invoke(dispId, IID_NULL, lcid, flags, &outerParams, result ? &answer : nullptr, &failure, &badArg);
    if (status == DISP_E_EXCEPTION) {
      // A callee may postpone building its error texts; this must run before the strings are read.
      if (failure.pfnDeferredFillIn) failure.pfnDeferredFillIn(&failure);
      if (excepInfo) {
        excepInfo->wCode = failure.wCode;
        excepInfo->bstrSource = TextOf(failure.bstrSource);
        excepInfo->bstrDescription = TextOf(failure.bstrDescription);
        excepInfo->bstrHelpFile = TextOf(failure.bstrHelpFile);
        excepInfo->dwHelpContext = failure.dwHelpContext;
        excepInfo->scode = failure.scode;
      }
    }
    // The strings a callee returns are the caller's to free, whether or not excepInfo was asked
    // for. The structure began zeroed, and SysFreeString accepts null.
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrDescription);
    SysFreeString(failure.bstrHelpFile);
    if (FAILED(status)) {
      if (argErr) *argErr = badArg;
      VariantClear(&answer);
      return status;
    }
    try {
      for (uint32_t i = 0; i < count; ++i) {
        // SetReferenced can throw when the callee left something the caller's storage cannot take.
        if (params->rgvarg[i].IsByRef()) params->rgvarg[i].SetReferenced(FromPlatform(args.holders[i]));
      }
      if (result) *result = FromPlatform(answer);
    } catch (const ConversionError&) {
      VariantClear(&answer);
      // The callee has already run by this point; the status only says that its values could not
      // be brought back.
      return DISP_E_TYPEMISMATCH;
    }
    VariantClear(&answer);
    return status;
  }

 private:
  friend RefCounted;
  ~Imported() override { outer_->Release(); }

  // Some script engines' objects answer names through IDispatchEx only; their member names are
  // the first one asked for, without parameter names, in any letter case.
  HRESULT DispIdsByName(const std::vector<std::wstring>& names, std::vector<::DISPID>& found) {
    ::IDispatchEx* extended = nullptr;
    // mingw's uuid library lacks this interface's identifier.
    static constexpr ::IID kDispatchEx{0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
    // Without IDispatchEx the answer is the same E_NOTIMPL that led here.
    if (FAILED(outer_->QueryInterface(kDispatchEx, reinterpret_cast<void**>(&extended))) || !extended) {
      return E_NOTIMPL;
    }
    HRESULT result = S_OK;
    if (!names.empty()) {
      BSTR name = SysAllocStringLen(names[0].data(), static_cast<UINT>(names[0].size()));
      // Only the first name is looked up; the others keep the DISPID_UNKNOWN they were given by
      // the caller.
      result = name ? extended->GetDispID(name, fdexNameCaseInsensitive, &found[0]) : E_OUTOFMEMORY;
      SysFreeString(name);
      // Translated to the status that GetIDsOfNames callers expect for a missing name.
      if (result == DISP_E_MEMBERNOTFOUND) result = DISP_E_UNKNOWNNAME;
      // For the names "Add" and "x" the first identifier is filled in, yet the call reports an
      // unknown name because the parameter was not resolved.
      if (SUCCEEDED(result) && names.size() > 1) result = DISP_E_UNKNOWNNAME;
    }
    extended->Release();
    return result;
  }

  ::IDispatch* outer_;
};

}  // namespace

// Counts wrappers, not objects: exporting one runtime object twice adds two.
long LiveExports() { return gLiveExports; }

::IDispatch* ExportObject(const DispatchPtr& object) {
  if (!object) return nullptr;
  if (auto* imported = dynamic_cast<Imported*>(object.get())) {
    // The caller receives a reference of its own, just as it does with a new wrapper.
    imported->outer()->AddRef();
    return imported->outer();
  }
  return new Exported(object);
}

DispatchPtr ImportObject(::IDispatch* object) {
  if (object == nullptr) return {};
  void* ours = nullptr;
  if (SUCCEEDED(object->QueryInterface(kExportedObject, &ours)) && ours) {
    // The void pointer was made from an ::IDispatch*, so it must return to that type before the
    // downcast.
    auto* exported = static_cast<Exported*>(static_cast<::IDispatch*>(ours));
    // Copied before Release, which may destroy the wrapper and its inner_ with it. The Release
    // balances the reference that QueryInterface added.
    DispatchPtr inner = exported->inner();
    exported->Release();
    return inner;
  }
  // Adopt takes over the count of one the wrapper starts with; adding another reference would keep
  // it alive forever.
  return DispatchPtr::Adopt(new Imported(object));
}

}  // namespace automation::win
