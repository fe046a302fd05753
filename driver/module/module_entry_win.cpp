// The exported entry points of the driver module on Windows and its load and unload steps; the
// module's .def file names the exports.
#include "driver/gateway/device.h"
#include "driver/module/module_server.h"
#include "driver/module/module_server_win.h"
#include "driver/module/module_start.h"

#include <windows.h>

#include <mutex>

namespace {

// The loader lock is held in DllMain: no named objects, folders or files there. The module
// starts on its first entry point call instead and stops when the platform may unload it.
class ModuleLifetime {
 public:
  void EnsureStarted() {
    std::call_once(classesAdded_, halcyra::AddModuleClasses);
    const std::lock_guard guard(lock_);
    if (running_) return;
    halcyra::StartModuleServices();
    running_ = true;
  }

  // Objects come from class objects only, so a module not started has none alive; its server is
  // not asked, since it would be made before the class is added.
  HRESULT CanUnloadNow() {
    {
      const std::lock_guard guard(lock_);
      if (!running_) return S_OK;
    }
    const HRESULT answer = halcyra::ModuleServer().CanUnloadNow();
    if (answer == S_OK) Stop();
    return answer;
  }

  // After the last object of the module is gone; a later call starts it again.
  void Stop() {
    const std::lock_guard guard(lock_);
    if (!running_) return;
    halcyra::StopModuleServices();
    running_ = false;
  }

 private:
  std::once_flag classesAdded_;
  std::mutex lock_;
  bool running_ = false;
};

// Never destroyed: the process may end with objects of the module still alive.
ModuleLifetime& Lifetime() {
  static ModuleLifetime* const lifetime = new ModuleLifetime;
  return *lifetime;
}

// The driver's data folder, made as the driver makes it (with its access rule): the installer
// runs it as the system, so that the folder exists before any user's host needs it.
HRESULT MakeDataFolder() {
  try {
    halcyra::TDevice::DataFolder();
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(module);
    halcyra::SetServerModule(module);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Unloaded by the host while still started (no DllCanUnloadNow came first). At process exit
    // (`reserved` set) the other threads are gone and nothing may be waited for: the system
    // closes what the module holds.
    Lifetime().Stop();
    if (halcyra::FreeModuleServer()) halcyra::ReleaseProcessRecords();
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  Lifetime().EnsureStarted();
  return halcyra::ModuleServer().GetClassObject(clsid, iid, object);
}
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return Lifetime().CanUnloadNow(); }
HRESULT STDAPICALLTYPE DllRegisterServer() {
  Lifetime().EnsureStarted();
  return halcyra::ModuleServer().RegisterServer();
}
HRESULT STDAPICALLTYPE DllUnregisterServer() {
  Lifetime().EnsureStarted();
  return halcyra::ModuleServer().UnregisterServer();
}
HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR cmdLine) {
  if (install && cmdLine != nullptr && _wcsicmp(cmdLine, L"data") == 0) return MakeDataFolder();
  Lifetime().EnsureStarted();
  return halcyra::ModuleServer().Install(install != FALSE, cmdLine);
}

}  // extern "C"
