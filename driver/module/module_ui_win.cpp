#include "driver/device/settings_ui_source.h"
#include "driver/host/driver_error.h"
#include "driver/module/module_start.h"

namespace halcyra {

// The settings windows are built on a toolkit this build does not carry: "GetDeviceInfo" says
// there is no window, and "ShowSettingsDlg" tells the host so in words rather than with the
// general "unavailable".
void InstallModuleUi() {
  InstallSettingsUiSource({.Present = [] { return false; },
                           .Load = [] { throw DriverError("Окно настроек недоступно в этой сборке"); }});
}

}  // namespace halcyra
