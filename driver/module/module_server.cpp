#include "driver/module/module_server.h"

#include "driver/host/module_files.h"
#include "driver/module/module_server_linux.h"

namespace halcyra {
namespace {

automation::InprocServer* gServer = nullptr;

}  // namespace

automation::InprocServer& ModuleServer() {
  // Not a static object: objects may still be released while the module's statics go away
  // at process exit. It goes with the module once nothing of it is alive.
  static automation::InprocServer* const server = gServer = new automation::InprocServer;
  return *server;
}

void AddServerClass(automation::ServerClassRecord record) {
  automation::InprocServer& server = ModuleServer();
  server.SetModulePath(ModuleFileName());
  server.AddClass(std::move(record));
}

bool FreeModuleServer() {
  if (gServer && gServer->CanUnloadNow() == automation::S_OK) {
    delete gServer;
    gServer = nullptr;
  }
  return gServer == nullptr;
}

void ServerObjectCreated() { ModuleServer().ObjectCreated(); }
void ServerObjectDestroyed() { ModuleServer().ObjectDestroyed(); }

}  // namespace halcyra
