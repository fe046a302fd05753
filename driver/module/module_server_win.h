#pragma once
// The platform's own server behind the module's entry points on Windows.
#include "platform/automation/win/module_server.h"

namespace halcyra {

// The module's handle, known from the loader's first call; registration names its file.
void SetServerModule(void* module);
// The server of this module, made on first use from the classes added while the module started.
automation::win::PlatformServer& ModuleServer();

}  // namespace halcyra
