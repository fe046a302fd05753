/*
 * Turns a class name into a live object by way of a module file. CreateObjectByName resolves the
 * text with ClassIdFromText, then CreateInstance gets the class factory through GetClassObject and
 * asks it for the object. GetClassObject looks the class up in the registry files and opens its
 * module once per path, in a map shared by the process under one mutex. FreeUnusedLibraries takes
 * the same mutex and closes the modules that report themselves unused.
 */
#include "platform/automation/activation.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/automation/class_registry.h"
#include "platform/automation/errors.h"

namespace automation {
namespace {

template <class Proc>
Proc Entry(void* handle, const char* name, const std::string& path) {
  void* address = ::dlsym(handle, name);
  if (!address) throw ActivationError(CO_E_ERRORINDLL, path + " does not export " + name);
  return reinterpret_cast<Proc>(address);
}

// Modules loaded for activation, by path; kept for the life of the process unless unused.
struct LoadedModules {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<ServerModule>> modules;
};

LoadedModules& Loaded() {
  static LoadedModules* loaded = new LoadedModules;  // outlives every static destructor
  return *loaded;
}

}  // namespace

ServerModule::ServerModule(const std::string& path) : path_(path) {
  if (path.empty() || path.front() != '/') {
    throw ActivationError(CO_E_DLLNOTFOUND, "the module path '" + path + "' is not absolute");
  }
  // RTLD_NOW makes unresolved symbols fail here as a load error, not later in the middle of a
  // call; RTLD_LOCAL keeps the module's symbols from resolving those of other libraries.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* error = ::dlerror();
    throw ActivationError(CO_E_DLLNOTFOUND, error ? error : "cannot load " + path);
  }
  // The destructor does not run for an object whose constructor throws, so a missing entry point
  // must close the handle here. All five are required, even when the caller needs only the class
  // object.
  try {
    getClassObject_ = Entry<DllGetClassObjectProc>(handle_, kDllGetClassObject, path);
    canUnloadNow_ = Entry<DllCanUnloadNowProc>(handle_, kDllCanUnloadNow, path);
    registerServer_ = Entry<DllRegisterServerProc>(handle_, kDllRegisterServer, path);
    unregisterServer_ = Entry<DllUnregisterServerProc>(handle_, kDllUnregisterServer, path);
    install_ = Entry<DllInstallProc>(handle_, kDllInstall, path);
  } catch (...) {
    ::dlclose(handle_);
    throw;
  }
}

ServerModule::~ServerModule() { ::dlclose(handle_); }

HRESULT ServerModule::GetClassObject(const Guid& clsid, const Guid& iid, void** object) const {
  return getClassObject_(&clsid, &iid, object);
}
HRESULT ServerModule::CanUnloadNow() const { return canUnloadNow_(); }
HRESULT ServerModule::RegisterServer() const { return registerServer_(); }
HRESULT ServerModule::UnregisterServer() const { return unregisterServer_(); }
HRESULT ServerModule::Install(bool install, const char* cmdLine) const { return install_(install ? 1 : 0, cmdLine); }

HRESULT ClassIdFromText(std::string_view progIdOrClsid, Guid* clsid) {
  if (!clsid) return E_POINTER;
  // The first character decides: text opening with a brace is parsed and not looked up, anything
  // else is taken as a ProgID. Empty text goes the second way and ends as REGDB_E_CLASSNOTREG.
  if (!progIdOrClsid.empty() && progIdOrClsid.front() == '{') {
    const auto parsed = Guid::Parse(progIdOrClsid);
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
  }
  try {
    const auto found = ClassIdFromProgID(progIdOrClsid);
    if (!found) return REGDB_E_CLASSNOTREG;
    *clsid = *found;
    return S_OK;
  } catch (...) {
    return REGDB_E_CLASSNOTREG;  // an unreadable registry knows no class
  }
}

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  std::optional<ClassEntry> entry;
  try {
    entry = FindClass(clsid);
  } catch (...) {
    return REGDB_E_CLASSNOTREG;
  }
  if (!entry) return REGDB_E_CLASSNOTREG;
  LoadedModules& loaded = Loaded();
  // Held through the module's own call too, so FreeUnusedLibraries cannot close the module between
  // finding and using it. The mutex is not recursive: a module must not call back into
  // GetClassObject from that entry point.
  std::lock_guard guard(loaded.lock);
  auto& module = loaded.modules[entry->modulePath];
  if (!module) {
    try {
      module = std::make_unique<ServerModule>(entry->modulePath);
    } catch (const ActivationError& e) {
      // operator[] has already put an empty pointer in the map; it must go, since
      // FreeUnusedLibraries dereferences each entry. The next request then tries the load afresh.
      loaded.modules.erase(entry->modulePath);
      return e.result();
    }
  }
  return module->GetClassObject(clsid, iid, object);
}

HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* raw = nullptr;
  const HRESULT hr = GetClassObject(clsid, IID_IClassFactory, &raw);
  if (Failed(hr)) return hr;
  const auto factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  return factory->CreateInstance(nullptr, iid, object);
}

DispatchPtr CreateObjectByName(std::string_view progIdOrClsid) {
  const std::string name(progIdOrClsid);
  Guid clsid;
  HRESULT hr = ClassIdFromText(progIdOrClsid, &clsid);
  if (hr == CO_E_CLASSSTRING) throw ActivationError(hr, "'" + name + "' is not a class identifier");
  if (Failed(hr)) throw ActivationError(hr, "the class '" + name + "' is not registered");
  void* raw = nullptr;
  hr = CreateInstance(clsid, IID_IDispatch, &raw);
  // Text in braces was only parsed, so a class that is not registered comes to light here.
  if (hr == REGDB_E_CLASSNOTREG) throw ActivationError(hr, "the class '" + name + "' is not registered");
  if (hr == CO_E_DLLNOTFOUND || hr == CO_E_ERRORINDLL) {
    throw ActivationError(hr, "the module of the class '" + name + "' cannot be loaded");
  }
  if (Failed(hr) || !raw) throw ActivationError(Failed(hr) ? hr : E_FAIL, "the class '" + name + "' made no object");
  return DispatchPtr::Adopt(static_cast<IDispatch*>(raw));
}

void FreeUnusedLibraries() {
  LoadedModules& loaded = Loaded();
  std::lock_guard guard(loaded.lock);
  std::erase_if(loaded.modules, [](const auto& item) { return item.second->CanUnloadNow() == S_OK; });
}

}  // namespace automation
