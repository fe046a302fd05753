#pragma once
// The module's in-process server: its one class record and the counts behind DllCanUnloadNow.
// Each platform keeps its own server behind these calls (module_server.cpp, module_server_win.cpp).
#include "platform/automation/server.h"

namespace halcyra {

// Adds a class the module's server hands out; called while the module starts.
void AddServerClass(automation::ServerClassRecord record);
// At module unload: frees the server when no object, class object or lock of it is alive; true
// when it did (or there was none).
bool FreeModuleServer();
// Every driver object counts itself among the module's live objects from construction to
// destruction.
void ServerObjectCreated();
void ServerObjectDestroyed();

// A driver object made by the module's class object.
template <class T>
class TServerObject final : public T {
 public:
  TServerObject() { ServerObjectCreated(); }
  ~TServerObject() override { ServerObjectDestroyed(); }
};

}  // namespace halcyra
