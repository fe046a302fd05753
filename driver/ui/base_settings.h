#pragma once
// A settings page: a borderless form the common settings window puts on a tab. It edits the
// settings of one device, writes its controls into the device only when saved, and can enable
// the device with its current values for a trial.
#include <QWidget>
#include <string>
#include <vector>

#include "driver/device/settings_window.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui {

class TfrmCommonSettings;

class TfrmBaseSettings : public QWidget {
 public:
  // Subclasses call Create() after their constructor so that OnCreateFrm sees them whole.
  TfrmBaseSettings(QWidget* AOwner, TBaseDevice& ADeviceManager);

  TBaseDevice& DeviceManager() const { return *FDeviceManager; }
  TfrmCommonSettings* OwnerFrm() const { return FOwnerFrm; }
  void SetOwnerFrm(TfrmCommonSettings* Owner) { FOwnerFrm = Owner; }
  // The caption of the page's tab.
  std::string Caption() const { return windowTitle().toStdString(); }

  virtual void OnSaveSettings(bool& AllowColse);
  virtual void OnSaveSettings();
  virtual void OnReadSettings();
  virtual void OnCreateFrm();
  virtual void OnNotify(const std::string& Msg, const std::string& Data);

  // Backs the device's settings up, saves the page into the device and enables it; 1020 when
  // the page refuses to save.
  int32_t EnableDevice(std::string& ResultDescription);
  int32_t EnableDevice();
  // Backs up only the named settings and saves the page without asking it.
  int32_t EnableDevice(const std::vector<std::string>& Settings, std::string& ResultDescription);
  int32_t EnableDevice(const std::vector<std::string>& Settings);
  // Disables the device and puts the backed-up settings back.
  void DisableDevice();
  void NotifyOwner(const std::string& Msg, const std::string& Data);

 private:
  TBaseDevice* FDeviceManager;
  TfrmCommonSettings* FOwnerFrm = nullptr;
};

// The UI's page classes: a driver names its pages by these in its settings dialog.
class TSettingsPageFactory : public TSettingsPageClass {
 public:
  virtual TfrmBaseSettings* Create(QWidget* AOwner, TBaseDevice& ADeviceManager) const = 0;
};

template <class Page>
class TSettingsPageClassOf final : public TSettingsPageFactory {
 public:
  TfrmBaseSettings* Create(QWidget* AOwner, TBaseDevice& ADeviceManager) const override {
    auto* page = new Page(AOwner, ADeviceManager);
    page->OnCreateFrm();
    return page;
  }
};

// The one class object of a page type.
template <class Page>
const TSettingsPageClass* PageClass() {
  static const TSettingsPageClassOf<Page> pageClass;
  return &pageClass;
}

}  // namespace halcyra::ui
