// The exported entry points of the driver module, with C linkage, and its load and unload
// steps. Everything else of the module stays hidden from the dynamic symbol table.
#include "driver/module/module_server_linux.h"
#include "driver/module/module_start.h"

using automation::Guid;
using automation::HRESULT;

namespace {

[[gnu::constructor]] void OnModuleLoad() { halcyra::StartModule(); }
[[gnu::destructor]] void OnModuleUnload() { halcyra::StopModule(); }

}  // namespace

extern "C" {

[[gnu::visibility("default")]] HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** object) {
  return halcyra::ModuleServer().GetClassObject(clsid, iid, object);
}

[[gnu::visibility("default")]] HRESULT DllCanUnloadNow() { return halcyra::ModuleServer().CanUnloadNow(); }

[[gnu::visibility("default")]] HRESULT DllRegisterServer() { return halcyra::ModuleServer().RegisterServer(); }

[[gnu::visibility("default")]] HRESULT DllUnregisterServer() { return halcyra::ModuleServer().UnregisterServer(); }

[[gnu::visibility("default")]] HRESULT DllInstall(int install, const char* cmdLine) {
  return halcyra::ModuleServer().Install(install != 0, cmdLine);
}

}  // extern "C"
