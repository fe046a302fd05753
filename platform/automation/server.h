#pragma once
// Support for a module that serves automation classes in-process: its class records, their
// class objects, the object and lock counts behind DllCanUnloadNow, and self-registration in
// the class registry. A module keeps one InprocServer and forwards its five exported entry
// points to it.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/automation/class_registry.h"
#include "platform/automation/com_ptr.h"
#include "platform/automation/dispatch.h"
#include "platform/automation/export.h"

namespace automation {

// The entry points a module exports with C linkage, as the runtime looks them up.
extern "C" {
typedef HRESULT (*DllGetClassObjectProc)(const Guid* clsid, const Guid* iid, void** object);
typedef HRESULT (*DllCanUnloadNowProc)();
typedef HRESULT (*DllRegisterServerProc)();
typedef HRESULT (*DllUnregisterServerProc)();
// install: non-zero to register, zero to unregister; cmdLine "user" picks the per-user registry.
typedef HRESULT (*DllInstallProc)(int install, const char* cmdLine);
}

inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllInstall = "DllInstall";

// One creatable class of a module. Every creation request makes a new object.
struct ServerClassRecord {
  Guid clsid;
  std::string progId;
  std::string description;
  std::string threadingModel;
  std::function<DispatchPtr()> create;
};

class AUTOMATION_API InprocServer {
 public:
  InprocServer();
  InprocServer(const InprocServer&) = delete;
  InprocServer& operator=(const InprocServer&) = delete;
  ~InprocServer();

  void AddClass(ServerClassRecord record);
  const std::vector<ServerClassRecord>& Classes() const { return classes_; }
  // The module file registration names as in-process server.
  void SetModulePath(std::string path) { modulePath_ = std::move(path); }

  // The entry points.
  HRESULT GetClassObject(const Guid* clsid, const Guid* iid, void** object);
  // S_OK when no object, class object or server lock of this module is alive, else S_FALSE.
  HRESULT CanUnloadNow() const;
  // Into the default scope (machine when writable, else user).
  HRESULT RegisterServer();
  // From both scopes, wherever an entry is found.
  HRESULT UnregisterServer();
  HRESULT Install(bool install, const char* cmdLine);

  // Counted by the objects themselves, made and destroyed on any thread.
  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }
  long ObjectCount() const { return objects_; }
  long LockCount() const { return locks_; }

 private:
  HRESULT Register(RegistryScope scope);
  HRESULT Unregister(RegistryScope scope);

  std::vector<ServerClassRecord> classes_;
  std::string modulePath_;
  std::atomic<long> objects_{0};
  std::atomic<long> locks_{0};
};

}  // namespace automation
