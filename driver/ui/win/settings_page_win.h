#pragma once
// A settings page of the Windows windows: a child dialog the common window puts on a tab. It
// edits the settings of one device, writes its controls into the device only when saved, and
// can enable the device with its current values for a trial.
#include <memory>
#include <string>

#include "driver/device/settings_window.h"
#include "driver/ui/win/win_dialog.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui::win {

class TWinCommonSettings;

class TWinSettingsPage : public TWinDialog {
 public:
  explicit TWinSettingsPage(TBaseDevice& ADeviceManager) : FDeviceManager(&ADeviceManager) {}

  TBaseDevice& DeviceManager() const { return *FDeviceManager; }
  TWinCommonSettings* OwnerFrm() const { return FOwnerFrm; }
  void SetOwnerFrm(TWinCommonSettings* Owner) { FOwnerFrm = Owner; }
  virtual std::string Caption() const = 0;

  virtual void OnSaveSettings(bool& AllowColse);
  virtual void OnSaveSettings();
  virtual void OnReadSettings();
  virtual void OnCreateFrm();
  virtual void OnNotify(const std::string& Msg, const std::string& Data);

  // Backs the device's settings up, saves the page into the device and enables it; 1020 when
  // the page refuses to save.
  int32_t EnableDevice(std::string& ResultDescription);
  // Disables the device and puts the backed-up settings back.
  void DisableDevice();
  void NotifyOwner(const std::string& Msg, const std::string& Data);

 private:
  TBaseDevice* FDeviceManager;
  TWinCommonSettings* FOwnerFrm = nullptr;
};

// The page classes of the Windows windows: a driver names its pages by these.
class TWinSettingsPageFactory : public TSettingsPageClass {
 public:
  virtual std::unique_ptr<TWinSettingsPage> Create(TBaseDevice& ADeviceManager) const = 0;
};

template <class Page>
class TWinSettingsPageClassOf final : public TWinSettingsPageFactory {
 public:
  std::unique_ptr<TWinSettingsPage> Create(TBaseDevice& ADeviceManager) const override {
    auto page = std::make_unique<Page>(ADeviceManager);
    page->OnCreateFrm();
    return page;
  }
};

template <class Page>
const TSettingsPageClass* WinPageClass() {
  static const TWinSettingsPageClassOf<Page> pageClass;
  return &pageClass;
}

}  // namespace halcyra::ui::win
