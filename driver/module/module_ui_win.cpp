#include "driver/module/module_start.h"
#include "driver/ui/win/settings_ui_win.h"

namespace halcyra {

// The settings windows on the platform's own controls; nothing shows until a host asks.
void InstallModuleUi() { ui::win::InstallSettingsUi(); }

}  // namespace halcyra
