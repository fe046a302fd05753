#include <memory>
#include <string>

#include "driver/device/settings_ui_source.h"
#include "driver/gateway_driver/information_box.h"
#include "driver/module/module_start.h"
#include "driver/module/settings_module.h"

namespace halcyra {

// Nothing of the windows is loaded here: the settings module comes in the first time a window
// or the device test's box is needed, and installs its own shower in place of this one.
void InstallModuleUi() {
  InstallSettingsUiSource({.Present = [] { return SettingsModulePresent(); }, .Load = [] { LoadSettingsModule(); }});
  InstallInformationBoxShower([](const std::string& Text) {
    // Once loaded, the module's own shower has replaced this one; should it not have, the box
    // is not shown rather than asked for again.
    static thread_local bool loading = false;
    if (loading) return;
    loading = true;
    const std::unique_ptr<bool, void (*)(bool*)> done(&loading, [](bool* flag) { *flag = false; });
    LoadSettingsModule();
    ShowInformationBox(Text);
  });
}

}  // namespace halcyra
