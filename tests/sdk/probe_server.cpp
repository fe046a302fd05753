// A small in-process server for the SDK's tests: class "SdkProbe.Values" answers methods that
// show what a host's values become on the runtime's side, hand back values of every kind, write
// through references, fail on request and call a host's object back as the driver does.
#include <dlfcn.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/dispatch_object.h"
#include "platform/automation/errors.h"
#include "platform/automation/late_call.h"
#include "platform/automation/server.h"

using namespace automation;

namespace {

// {5D3C9A10-7B21-4E6F-9A3B-0C1D2E3F4A5B}
constexpr Guid kProbeClsid{0x5D3C9A10, 0x7B21, 0x4E6F, {0x9A, 0x3B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B}};

InprocServer& Server();

using Method = std::function<Variant(std::vector<Variant>&)>;

const Variant& Arg(std::vector<Variant>& args, size_t i) {
  if (i >= args.size()) throw CallError(DISP_E_BADPARAMCOUNT, "probe", "too few arguments");
  return args[i];
}

Variant Make(const std::string& kind);

class Probe : public DispatchObject {
 public:
  Probe() { Server().ObjectCreated(); }
  ~Probe() override { Server().ObjectDestroyed(); }

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const Guid&, const char* const* names, uint32_t, LCID, DISPID* ids) override {
    const auto it = Methods().find(names[0]);
    if (it == Methods().end()) return DISP_E_UNKNOWNNAME;
    ids[0] = static_cast<DISPID>(std::distance(Methods().begin(), it));
    return S_OK;
  }
  HRESULT Invoke(DISPID id, const Guid&, LCID, uint16_t, DISPPARAMS* params, Variant* result, EXCEPINFO* info,
                 uint32_t*) override {
    if (id < 0 || static_cast<size_t>(id) >= Methods().size()) return DISP_E_MEMBERNOTFOUND;
    std::vector<Variant> args;
    for (uint32_t i = params->cArgs; i-- > 0;) args.push_back(params->rgvarg[i]);
    try {
      Variant answer = std::next(Methods().begin(), id)->second(args);
      if (result) *result = std::move(answer);
      return S_OK;
    } catch (const std::exception& e) {
      *info = EXCEPINFO{};
      info->scode = E_FAIL;
      info->bstrSource = "SdkProbe";
      info->bstrDescription = e.what();
      return DISP_E_EXCEPTION;
    }
  }

 private:
  static const std::map<std::string, Method>& Methods() {
    static const std::map<std::string, Method> methods = {
        {"Echo", [](std::vector<Variant>& a) { return Arg(a, 0).Value(); }},
        {"KindOf", [](std::vector<Variant>& a) { return Variant(static_cast<int32_t>(Arg(a, 0).Kind())); }},
        {"IsByRef", [](std::vector<Variant>& a) { return Variant(Arg(a, 0).IsByRef()); }},
        {"Bounds",
         [](std::vector<Variant>& a) {
           // "dims:count@lower,count@lower..." of an array argument
           const SafeArray& array = Arg(a, 0).AsArray();
           std::string text = std::to_string(array.DimCount()) + ":";
           for (const ArrayBound& b : array.Bounds()) {
             text += std::to_string(b.count) + "@" + std::to_string(b.lowerBound) + ",";
           }
           return Variant(text);
         }},
        {"Make", [](std::vector<Variant>& a) { return Make(Arg(a, 0).ToText()); }},
        {"Fill",
         [](std::vector<Variant>& a) {
           Arg(a, 0).SetReferenced(Arg(a, 1).Value());
           return Variant(true);
         }},
        {"Fail", [](std::vector<Variant>& a) -> Variant { throw std::runtime_error(Arg(a, 0).ToText()); }},
        // Asks a host object for a property as the driver asks its equipment manager: the value
        // comes back through the third, by-reference argument.
        {"AskProperty",
         [](std::vector<Variant>& a) {
           std::string value;
           const Variant ok = CallMethod(*Arg(a, 0).ToObject(), "GetAppProperty",
                                         {Variant("probe"), Variant(Arg(a, 1).ToText()), Variant::ByRef(value)});
           return ok.ToBool() ? Variant(value) : Variant::Null();
         }},
        // Calls method (second argument) of a host object (first) with the rest, by value.
        {"Notify",
         [](std::vector<Variant>& a) {
           std::vector<Variant> rest;
           for (size_t i = 2; i < a.size(); ++i) rest.push_back(a[i].Value());
           return CallMethod(*Arg(a, 0).ToObject(), Arg(a, 1).ToText(), std::move(rest));
         }},
    };
    return methods;
  }
};

Variant Matrix() {
  // Two rows (first index 1..2) of three columns (second index 0..2).
  SafeArray array({{2, 1}, {3, 0}});
  for (int32_t i = 1; i <= 2; ++i) {
    for (int32_t j = 0; j <= 2; ++j) array.At({i, j}) = Variant(i * 10 + j);
  }
  return Variant(std::move(array));
}

Variant Make(const std::string& kind) {
  if (kind == "empty") return Variant();
  if (kind == "null") return Variant::Null();
  if (kind == "i2") return Variant(int16_t{-7});
  if (kind == "i4") return Variant(int32_t{123456});
  if (kind == "i8") return Variant(int64_t{5000000000});
  if (kind == "ui1") return Variant(uint8_t{200});
  if (kind == "r4") return Variant(1.5f);
  if (kind == "r8") return Variant(2.25);
  if (kind == "cy") return Variant(Currency{1234500});
  if (kind == "date") return Variant(Date{45000.5});
  if (kind == "text") return Variant("Привет");
  if (kind == "ansi") return Variant::AnsiString("abc");
  if (kind == "bool") return Variant(true);
  if (kind == "array") return Variant::Array({Variant(1), Variant("two")});
  if (kind == "nested") return Variant::Array({Variant::Array({Variant(1)}), Variant(2)});
  if (kind == "matrix") return Matrix();
  if (kind == "object") return Variant(CreateObject<Probe>());
  throw std::runtime_error("no such kind: " + kind);
}

std::string OwnPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

// Not a static object, as the driver's: objects may still be released while the module's statics
// go away at process exit. It goes with the module once nothing of it is alive.
InprocServer* gServer = nullptr;

InprocServer& Server() {
  static InprocServer* const server = gServer = [] {
    auto* made = new InprocServer;
    made->SetModulePath(OwnPath());
    made->AddClass({kProbeClsid, "SdkProbe.Values", "SDK test probe", "Apartment",
                    [] { return DispatchPtr(CreateObject<Probe>()); }});
    return made;
  }();
  return *server;
}

// A host may unload the module whatever DllCanUnloadNow says (registration does).
[[gnu::destructor]] void FreeServer() {
  if (gServer != nullptr && gServer->CanUnloadNow() == S_OK) {
    delete gServer;
    gServer = nullptr;
  }
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
  return Server().GetClassObject(clsid, iid, object);
}
[[gnu::visibility("default")]] HRESULT DllCanUnloadNow() { return S_FALSE; }
[[gnu::visibility("default")]] HRESULT DllRegisterServer() { return Server().RegisterServer(); }
[[gnu::visibility("default")]] HRESULT DllUnregisterServer() { return Server().UnregisterServer(); }
[[gnu::visibility("default")]] HRESULT DllInstall(int install, const char* cmdLine) {
  return Server().Install(install != 0, cmdLine);
}

}  // extern "C"
