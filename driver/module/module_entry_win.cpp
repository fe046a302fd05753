// The exported entry points of the driver module on Windows and its load and unload steps; the
// module's .def file names the exports.
#include "driver/module/module_server_win.h"
#include "driver/module/module_start.h"

#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    halcyra::SetServerModule(module);
    halcyra::StartModule();
  } else if (reason == DLL_PROCESS_DETACH) {
    halcyra::StopModule();
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return halcyra::ModuleServer().GetClassObject(clsid, iid, object);
}
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return halcyra::ModuleServer().CanUnloadNow(); }
HRESULT STDAPICALLTYPE DllRegisterServer() { return halcyra::ModuleServer().RegisterServer(); }
HRESULT STDAPICALLTYPE DllUnregisterServer() { return halcyra::ModuleServer().UnregisterServer(); }
HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR cmdLine) {
  return halcyra::ModuleServer().Install(install != FALSE, cmdLine);
}

}  // extern "C"
