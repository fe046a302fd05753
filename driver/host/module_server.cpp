#include "driver/host/module_server.h"

namespace halcyra {

automation::InprocServer& ModuleServer() {
  // Never destroyed: objects may still be released while the module's statics go away.
  static auto* server = new automation::InprocServer;
  return *server;
}

}  // namespace halcyra
