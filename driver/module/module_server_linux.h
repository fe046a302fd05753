#pragma once
// The runtime's own server behind the module's entry points on Linux.
#include "platform/automation/server.h"

namespace halcyra {

// The server of this module, made on first use.
automation::InprocServer& ModuleServer();

}  // namespace halcyra
