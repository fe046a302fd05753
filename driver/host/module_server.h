#pragma once
// The module's in-process server: its one class record and the counts behind DllCanUnloadNow.
#include "platform/automation/server.h"

namespace halcyra {

// The server of this module, made on first use.
automation::InprocServer& ModuleServer();
// At module unload: frees the server when no object, class object or lock of it is alive.
void FreeModuleServer();

// A driver object made by the module's class object: it counts itself among the module's live
// objects from construction to destruction.
template <class T>
class TServerObject final : public T {
 public:
  TServerObject() { ModuleServer().ObjectCreated(); }
  ~TServerObject() override { ModuleServer().ObjectDestroyed(); }
};

}  // namespace halcyra
