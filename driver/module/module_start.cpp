#include "driver/module/module_start.h"

#include "driver/host/class_record.h"
#include "driver/gateway/device.h"
#include "driver/host/debug_log_folders.h"
#include "driver/module/module_server.h"
#include "driver/log/base_log.h"
#include "driver/gateway_driver/driver.h"
#include "platform/automation/dispatch_object.h"

namespace halcyra {

void StartBaseLog() {
  StartLogSystem();
  WriteStartInfo();
}

void StopBaseLog() { StopLogSystem(); }

void StartModuleServices() {
  // Number and date formatting needs no step: the runtime's conversions use the module's fixed
  // formatting ("." decimal separator, no group separator, "DD.MM.YYYY HH:NN:SS") and never
  // read the process locale, so a host's regional settings cannot change them.
  try {
    StartBaseLog();
  } catch (...) {
    // Without the base log the driver still works; its debug log is separate.
  }
  try {
    InstallModuleUi();
  } catch (...) {
    // Without it "ShowSettingsDlg" reports that the window is unavailable.
  }
}

void StopModuleServices() {
  try {
    StopBaseLog();
  } catch (...) {}
}

void AddModuleClasses() {
  try {
    AddServerClass({CLSID_Halcyrav41, kDriverProgID, kDriverClassDescription, kDriverThreadingModel,
                    [] { return automation::DispatchPtr(automation::CreateObject<TServerObject<TDriver>>()); }});
  } catch (...) {
    // The class stays unavailable; the host's activation reports it.
  }
}

void StartModule() {
  StartModuleServices();
  AddModuleClasses();
}

void ReleaseProcessRecords() {
  TDebugLogFolders::ReleaseProcess();
  TDevice::ReleaseProcessCaches();
}

void StopModule() {
  StopModuleServices();
  if (FreeModuleServer()) ReleaseProcessRecords();
}

}  // namespace halcyra
