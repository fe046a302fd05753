#include "driver/device/settings_window.h"
#include "driver/host/driver_error.h"
#include "driver/module/module_start.h"

namespace halcyra {

// The settings windows are built on a toolkit this build does not carry: the host is told so
// in words rather than with the general "unavailable".
void InstallModuleUi() {
  InstallSettingsWindowFactory([](TBaseDevice&, const TSettingsPageClasses&, bool) -> std::unique_ptr<ISettingsWindow> {
    throw DriverError("Окно настроек недоступно в этой сборке");
  });
}

}  // namespace halcyra
