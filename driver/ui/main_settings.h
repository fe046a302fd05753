#pragma once
// The gateway driver's settings page: the point's gateway codes, the key serial numbers and
// passphrase, key files or a USB token, the import of key files and the initialisation of the
// terminal (the catalog download with a progress bar).
#include <QProgressBar>

#include "driver/gateway_driver/catalog_progress.h"
#include "driver/ui/base_settings.h"
#include "driver/ui/progress_scale.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halcyra {
class TDriver;
}

namespace halcyra::ui {

// A progress bar as the catalog download's progress display. The download runs on the
// window's thread and lets it handle its events while it waits and as chunks arrive.
class TProgressBarDisplay : public IDownloadProgress {
 public:
  explicit TProgressBarDisplay(QProgressBar* Bar) : FBar(Bar) {}
  // A busy bar, without a position until a download tells its length.
  void Start();
  int64_t Min() const override;
  void SetMax(int64_t maximum) override;
  void SetPosition(int64_t position) override;
  void StepBy(int64_t delta) override;
  void ProcessMessages() override;

 private:
  QProgressBar* FBar;
  TProgressScale FScale;
};

class TfrmMainSettings : public TfrmBaseSettings {
 public:
  TfrmMainSettings(QWidget* AOwner, TBaseDevice& ADeviceManager);

  void OnCreateFrm() override;
  void OnReadSettings() override;
  void OnSaveSettings(bool& AllowColse) override;
  void OnSaveSettings() override;

  void chkUseETokenClick();
  void btnImportKeysClick();
  void btnUpateConfigClick();
  void UpdateETokenControls();

  // Controls, for the tests and the screenshots.
  QLineEdit* edtAccessPointCode() const { return FAccessPointCode; }
  QLineEdit* edtSubDealerCode() const { return FSubDealerCode; }
  QLineEdit* edtOperatorCode() const { return FOperatorCode; }
  QCheckBox* chkUseEToken() const { return FUseEToken; }
  QLabel* lblSecretKeyPassphrase() const { return FPassphraseLabel; }
  QLineEdit* edtSecretKeyPassphrase() const { return FPassphrase; }
  QLineEdit* edtSecretKeySerial() const { return FSecretKeySerial; }
  QLineEdit* edtOpenKeySerial() const { return FOpenKeySerial; }
  QPushButton* btnImportKeys() const { return FImportKeys; }
  QPushButton* btnUpateConfig() const { return FUpdateConfig; }
  QProgressBar* pbProress() const { return FProgress; }
  IDownloadProgress& Progress() { return FProgressDisplay; }
  // True while the terminal is being initialised: the page's controls and the window's
  // buttons wait meanwhile.
  bool Busy() const { return FBusy; }
  void SetBusy(bool Busy);

 private:
  TDriver* FDriver = nullptr;
  QLineEdit* FAccessPointCode;
  QLineEdit* FSubDealerCode;
  QLineEdit* FOperatorCode;
  QCheckBox* FUseEToken;
  QLabel* FPassphraseLabel;
  QLineEdit* FPassphrase;
  QLineEdit* FSecretKeySerial;
  QLineEdit* FOpenKeySerial;
  QPushButton* FImportKeys;
  QPushButton* FUpdateConfig;
  QProgressBar* FProgress;
  TProgressBarDisplay FProgressDisplay;
  bool FBusy = false;
};

}  // namespace halcyra::ui
