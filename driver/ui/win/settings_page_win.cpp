// The runtime's headers before the platform's: its names collide with the platform's macros.
#include "driver/device/base_device.h"

#include "driver/ui/win/settings_page_win.h"

#include "driver/ui/settings_sequences.h"
#include "driver/ui/win/common_settings_win.h"

namespace halcyra::ui::win {
void TWinSettingsPage::OnSaveSettings(bool& AllowColse) { AllowColse = true; }
void TWinSettingsPage::OnSaveSettings() {}
void TWinSettingsPage::OnReadSettings() {}
void TWinSettingsPage::OnCreateFrm() {}
void TWinSettingsPage::OnNotify(const std::string&, const std::string&) {}

int32_t TWinSettingsPage::EnableDevice(std::string& ResultDescription) {
  return EnableDeviceWithPage(
      DeviceManager(), [this] { return SavePage(*this); }, ResultDescription);
}

void TWinSettingsPage::DisableDevice() {
  DeviceManager().Disable();
  DeviceManager().RestoreSettings();
}

void TWinSettingsPage::NotifyOwner(const std::string& Msg, const std::string& Data) {
  if (FOwnerFrm != nullptr) FOwnerFrm->NotifyPages(Msg, Data);
}

}  // namespace halcyra::ui::win
