#pragma once
// The platform's side of an in-process server module: its class objects make the runtime's
// objects and hand them out through the dispatch bridge, and its registration writes the
// standard class entries into the platform's registry. A module keeps one and forwards its
// exported entry points to it.
#include <vector>

#include "platform/automation/server.h"

struct _GUID;

namespace automation::win {

class PlatformServer {
 public:
  // `module`: the module's own handle, whose file registration names as in-process server.
  PlatformServer(void* module, std::vector<ServerClassRecord> classes);
  PlatformServer(const PlatformServer&) = delete;
  PlatformServer& operator=(const PlatformServer&) = delete;

  // The entry points; the results are the platform's status codes.
  long GetClassObject(const _GUID& clsid, const _GUID& iid, void** object);
  // S_OK when no object, class object or server lock of this module is alive, else S_FALSE.
  long CanUnloadNow() const;
  // Per machine; where the machine's registry is closed to the caller, per user.
  long RegisterServer();
  // From both registries, wherever an entry is found.
  long UnregisterServer();
  // cmdLine "user" (any letter case) registers or unregisters per user only; anything else
  // acts as RegisterServer/UnregisterServer.
  long Install(bool install, const wchar_t* cmdLine);

  const std::vector<ServerClassRecord>& Classes() const { return classes_; }
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }
  void FactoryCreated() { ++factories_; }
  void FactoryDestroyed() { --factories_; }

 private:
  long Register(bool perUser);
  long Unregister(bool perUser);

  void* module_;
  std::vector<ServerClassRecord> classes_;
  std::atomic<long> locks_{0};
  std::atomic<long> factories_{0};
};

}  // namespace automation::win
