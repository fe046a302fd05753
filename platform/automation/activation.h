#pragma once
// The host's side of in-process servers: load a module by path for self-registration, and
// create objects of registered classes by ProgID or class identifier. A module loaded for
// activation stays loaded until FreeUnusedLibraries finds it unused.
//
// An object of the apartment threading model (the driver) belongs to the thread that created
// it: call it from that thread only. ProgIDs, class identifiers and paths are UTF-8.
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/com_ptr.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/export.h"
#include "platform/automation/server.h"

namespace automation {

// A module file opened by path, with its entry points.
class AUTOMATION_API ServerModule {
 public:
  // Throws ActivationError: CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL when an
  // entry point is missing. The path must be absolute, so that no search path picks the file.
  explicit ServerModule(const std::string& path);
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;
  ~ServerModule();

  const std::string& Path() const { return path_; }
  HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object) const;
  HRESULT CanUnloadNow() const;
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  HRESULT Install(bool install, const char* cmdLine) const;

 private:
  std::string path_;
  void* handle_ = nullptr;
  DllGetClassObjectProc getClassObject_ = nullptr;
  DllCanUnloadNowProc canUnloadNow_ = nullptr;
  DllRegisterServerProc registerServer_ = nullptr;
  DllUnregisterServerProc unregisterServer_ = nullptr;
  DllInstallProc install_ = nullptr;
};

// A class identifier in registry text form, or a registered ProgID. CO_E_CLASSSTRING for a
// malformed identifier text, REGDB_E_CLASSNOTREG for an unknown ProgID.
AUTOMATION_API HRESULT ClassIdFromText(std::string_view progIdOrClsid, Guid* clsid);
// The class object of a registered class, its module loaded when needed.
AUTOMATION_API HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object);
// A new object of a registered class (no aggregation).
AUTOMATION_API HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object);
// The same by ProgID or class identifier text, as a dispatch interface. Throws ActivationError.
AUTOMATION_API DispatchPtr CreateObjectByName(std::string_view progIdOrClsid);
// Unloads the modules loaded for activation that answer DllCanUnloadNow with S_OK.
AUTOMATION_API void FreeUnusedLibraries();

}  // namespace automation
