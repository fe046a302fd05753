#include "driver/module/module_server.h"
#include "driver/module/module_server_win.h"

#include <utility>
#include <vector>

namespace halcyra {
namespace {

void* gModule = nullptr;
automation::win::PlatformServer* gServer = nullptr;

std::vector<automation::ServerClassRecord>& StartedClasses() {
  static std::vector<automation::ServerClassRecord> classes;
  return classes;
}

}  // namespace

void SetServerModule(void* module) { gModule = module; }

automation::win::PlatformServer& ModuleServer() {
  // Not a static object, as on Linux: exported objects may outlive the module's statics.
  static automation::win::PlatformServer* const server = gServer =
      new automation::win::PlatformServer(gModule, StartedClasses());
  return *server;
}

void AddServerClass(automation::ServerClassRecord record) { StartedClasses().push_back(std::move(record)); }

bool FreeModuleServer() {
  if (gServer && gServer->CanUnloadNow() == 0) {
    delete gServer;
    gServer = nullptr;
  }
  return gServer == nullptr;
}

// The platform server counts the objects it exported; every driver object is one of them.
void ServerObjectCreated() {}
void ServerObjectDestroyed() {}

}  // namespace halcyra
