#include "driver/ui/base_settings.h"

#include <QApplication>

#include "driver/device/base_device.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/settings_sequences.h"

namespace halcyra::ui {
TfrmBaseSettings::TfrmBaseSettings(QWidget* AOwner, TBaseDevice& ADeviceManager)
    : QWidget(AOwner), FDeviceManager(&ADeviceManager) {}

// A page that doesn't override this hook permits saving.
void TfrmBaseSettings::OnSaveSettings(bool& AllowColse) { AllowColse = true; }
void TfrmBaseSettings::OnSaveSettings() {}
void TfrmBaseSettings::OnReadSettings() {}
void TfrmBaseSettings::OnCreateFrm() {}
void TfrmBaseSettings::OnNotify(const std::string&, const std::string&) {}

int32_t TfrmBaseSettings::EnableDevice(std::string& ResultDescription) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  return EnableDeviceWithPage(
      DeviceManager(), [this] { return SavePage(*this); }, ResultDescription);
}

int32_t TfrmBaseSettings::EnableDevice() {
  std::string description;
  return EnableDevice(description);
}

int32_t TfrmBaseSettings::EnableDevice(const std::vector<std::string>& Settings, std::string& ResultDescription) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DeviceManager().StoreSettings(Settings);
  OnSaveSettings();
  return DeviceManager().Enable(ResultDescription);
}

int32_t TfrmBaseSettings::EnableDevice(const std::vector<std::string>& Settings) {
  std::string description;
  return EnableDevice(Settings, description);
}

// Removes all override cursors, not just one: two EnableDevice calls push two, and both go here.
void TfrmBaseSettings::DisableDevice() {
  DeviceManager().Disable();
  DeviceManager().RestoreSettings();
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void TfrmBaseSettings::NotifyOwner(const std::string& Msg, const std::string& Data) {
  // A page not yet placed in a window has no owner, so its message is dropped.
  if (FOwnerFrm != nullptr) FOwnerFrm->NotifyPages(Msg, Data);
}

}  // namespace halcyra::ui
