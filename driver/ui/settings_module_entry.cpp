// The one entry point of the settings module: the driver calls it once, right after loading the
// module, and the module installs its windows, their window system and the device test's box
// into the driver. Nothing escapes to the driver but the result.
#include <cstring>

#include "driver/device/settings_ui_source.h"
#include "driver/ui/qt_window_system.h"

extern "C" [[gnu::visibility("default")]] int HalcyraInstallSettingsUi(const char* driverVersion,
                                                                       const void* driverMark) noexcept {
  // The windows run on the driver's own classes: only the build they were made with will do.
  if (driverVersion == nullptr || std::strcmp(driverVersion, HALCYRA_DRIVER_VERSION) != 0) return 1;
  // The loader binds this module to the first driver module of the process by its name; a
  // second copy loaded from elsewhere must not get windows installed into the first.
  if (driverMark != reinterpret_cast<const void*>(&halcyra::LoadSettingsUi)) return 3;
  try {
    halcyra::ui::InstallSettingsUi();
    return 0;
  } catch (...) {
    return 2;
  }
}
