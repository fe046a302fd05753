#pragma once
// Installs the platform's window system and the settings windows into the device base.
namespace halcyra::ui::win {

void InstallSettingsUi();

}  // namespace halcyra::ui::win
