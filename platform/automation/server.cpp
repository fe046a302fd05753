#include "platform/automation/server.h"

#include <algorithm>
#include <new>

#include "platform/automation/ref_counted.h"

namespace automation {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The class object of one class record. It keeps the module busy while it lives.
class ClassFactory final : public RefCounted<ClassFactory, IClassFactory> {
 public:
  ClassFactory(InprocServer& server, const ServerClassRecord& record)
      : RefCounted(0), server_(server), record_(record) {
    server_.ObjectCreated();
  }

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      const DispatchPtr instance = record_.create();
      if (!instance) return E_FAIL;
      return instance->QueryInterface(iid, object);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      // No exception crosses the module boundary.
      return E_FAIL;
    }
  }

  HRESULT LockServer(bool lock) override {
    if (lock)
      server_.Lock();
    else
      server_.Unlock();
    return S_OK;
  }

 private:
  friend RefCounted;
  ~ClassFactory() override { server_.ObjectDestroyed(); }

  InprocServer& server_;
  const ServerClassRecord& record_;
};

bool IsUserCommand(const char* cmdLine) {
  if (!cmdLine) return false;
  const std::string_view text(cmdLine);
  return text.size() == 4 &&
         std::equal(text.begin(), text.end(), "user", [](char a, char b) { return FoldAscii(a) == b; });
}

}  // namespace

InprocServer::InprocServer() = default;
InprocServer::~InprocServer() = default;

// Growing the vector may move the records, and a live ClassFactory refers to its record in place,
// so add classes before handing out class objects.
void InprocServer::AddClass(ServerClassRecord record) { classes_.push_back(std::move(record)); }

HRESULT InprocServer::GetClassObject(const Guid* clsid, const Guid* iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  const auto record = std::ranges::find_if(classes_, [&](const ServerClassRecord& r) { return r.clsid == *clsid; });
  if (record == classes_.end()) return CLASS_E_CLASSNOTAVAILABLE;
  try {
    const ComPtr<IClassFactory> factory(new ClassFactory(*this, *record));
    return factory->QueryInterface(*iid, object);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// S_FALSE is a success code too, so callers must compare with S_OK.
HRESULT InprocServer::CanUnloadNow() const { return (objects_ == 0 && locks_ == 0) ? S_OK : S_FALSE; }

HRESULT InprocServer::Register(RegistryScope scope) {
  if (modulePath_.empty()) return SELFREG_E_CLASS;
  try {
    for (const ServerClassRecord& r : classes_) {
      RegisterClass({r.clsid, r.progId, r.description, modulePath_, r.threadingModel}, scope);
    }
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT InprocServer::Unregister(RegistryScope scope) {
  try {
    for (const ServerClassRecord& r : classes_) UnregisterClass(r.clsid, r.progId, scope);
    return S_OK;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT InprocServer::RegisterServer() {
  try {
    return Register(DefaultRegistryScope());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT InprocServer::UnregisterServer() {
  HRESULT result = S_OK;
  for (const RegistryScope scope : {RegistryScope::User, RegistryScope::Machine}) {
    // A scope that cannot even be named (no home folder) holds nothing to remove.
    try {
      // Called only to see whether it throws; the result is dropped.
      ClassRegistryFile(scope);
    } catch (...) {
      continue;
    }
    // A failure in one scope is remembered but does not keep the other from being cleaned.
    if (Failed(Unregister(scope))) result = SELFREG_E_CLASS;
  }
  return result;
}

HRESULT InprocServer::Install(bool install, const char* cmdLine) {
  // A null or different command line takes the default route, where removal covers both scopes;
  // "user" touches the user scope alone.
  if (!IsUserCommand(cmdLine)) return install ? RegisterServer() : UnregisterServer();
  return install ? Register(RegistryScope::User) : Unregister(RegistryScope::User);
}

}  // namespace automation
