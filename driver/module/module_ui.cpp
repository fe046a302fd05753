#include "driver/module/module_start.h"
#include "driver/ui/qt_window_system.h"

namespace halcyra {

// Installs the window only; Qt starts when a settings window is shown.
void InstallModuleUi() { ui::InstallSettingsUi(); }

}  // namespace halcyra
