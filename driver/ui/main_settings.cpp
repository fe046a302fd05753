#include "driver/ui/main_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "driver/host/driver_error.h"
#include "driver/gateway_driver/driver.h"
#include "driver/ui/common_settings.h"
#include "driver/ui/gateway_settings_values.h"
#include "driver/ui/settings_sequences.h"
#include "driver/ui/ui_services.h"

namespace halcyra::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Overwrites the characters of a string Qt holds before it goes.
void WipeQString(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

}  // namespace

int64_t TProgressBarDisplay::Min() const { return FBar->minimum(); }

void TProgressBarDisplay::Start() {
  FScale.Reset();
  FBar->setRange(0, 0);
  FBar->show();
}

void TProgressBarDisplay::SetMax(int64_t maximum) { FBar->setRange(0, FScale.SetMax(maximum)); }

void TProgressBarDisplay::SetPosition(int64_t position) { FBar->setValue(FScale.SetPosition(position)); }

void TProgressBarDisplay::StepBy(int64_t delta) { FBar->setValue(FScale.StepBy(delta)); }

// User input is among the events handled here, so clicks can arrive in the middle of a download.
// The page therefore has to be busy before the download starts.
void TProgressBarDisplay::ProcessMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

TfrmMainSettings::TfrmMainSettings(QWidget* AOwner, TBaseDevice& ADeviceManager)
    : TfrmBaseSettings(AOwner, ADeviceManager), FProgressDisplay(nullptr) {
  setWindowTitle(QStringLiteral("Параметры"));
  setObjectName(QStringLiteral("frmMainSettings"));
  setAttribute(Qt::WA_AlwaysShowToolTips);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  int row = 0;
  const auto edit = [&](const char* name, const char* caption, const char* hint) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromUtf8(name));
    field->setToolTip(QString::fromUtf8(hint));
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
    return std::pair{label, field};
  };
  FAccessPointCode = edit("edtAccessPointCode", "Код точки доступа:", "Код точки доступа (AP)").second;
  FSubDealerCode = edit("edtSubDealerCode", "Код субдилера:", "Код субдилера (SD)").second;
  FOperatorCode = edit("edtOperatorCode", "Код оператора:", "Код оператора (OP)").second;

  FUseEToken = new QCheckBox(QStringLiteral("Использовать USB-ключ eToken"), this);
  FUseEToken->setObjectName(QStringLiteral("chkUseEToken"));
  grid->addWidget(FUseEToken, row++, 0, 1, 2);

  auto passphrase =
      edit("edtSecretKeyPassphrase", "Пароль закрытого ключа:", "Кодовая фраза (пароль) для закрытого ключа");
  FPassphraseLabel = passphrase.first;
  FPassphraseLabel->setObjectName(QStringLiteral("lblSecretKeyPassphrase"));
  // The label switches to the token's text; the edits keep their place.
  FPassphraseLabel->setMinimumWidth(
      std::max(FPassphraseLabel->fontMetrics().horizontalAdvance(QStringLiteral("Пароль закрытого ключа:")),
               FPassphraseLabel->fontMetrics().horizontalAdvance(QStringLiteral("PIN-код eToken:"))));
  FPassphrase = passphrase.second;
  FPassphrase->setEchoMode(QLineEdit::Password);
  FPassphrase->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));  // "•"

  auto secretSerial = edit("edtSecretKeySerial", "Номер закрытого ключа:", "Серийный номер закрытого ключа");
  secretSerial.first->setToolTip(QStringLiteral("Серийный номер закрытого ключа"));
  FSecretKeySerial = secretSerial.second;
  FOpenKeySerial = edit("edtOpenKeySerial", "Номер открытого ключа:", "Серийный номер открытого ключа сервера").second;
  // Serial numbers are unsigned 32-bit numbers: digits only.
  for (QLineEdit* serial : {FSecretKeySerial, FOpenKeySerial}) {
    serial->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), serial));
  }

  layout->addStretch(1);
  FProgress = new QProgressBar(this);
  FProgress->setObjectName(QStringLiteral("pbProress"));
  FProgress->setTextVisible(false);
  FProgress->setFixedHeight(16);
  FProgress->setRange(0, 100);
  FProgress->setValue(0);
  layout->addWidget(FProgress);
  // Hidden, it keeps its place so the buttons do not jump when it shows.
  QSizePolicy keepPlace = FProgress->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  FProgress->setSizePolicy(keepPlace);
  FProgress->hide();
  FProgressDisplay = TProgressBarDisplay(FProgress);

  auto* buttons = new QHBoxLayout();
  FImportKeys = new QPushButton(QStringLiteral("Импортировать ключи"), this);
  FImportKeys->setObjectName(QStringLiteral("btnImportKeys"));
  FUpdateConfig = new QPushButton(QStringLiteral("Инициализировать терминал"), this);
  FUpdateConfig->setObjectName(QStringLiteral("btnUpateConfig"));
  for (QPushButton* button : {FImportKeys, FUpdateConfig}) {
    button->setAutoDefault(false);
    buttons->addWidget(button, 1);
  }
  layout->addLayout(buttons);

  setTabOrder(FAccessPointCode, FSubDealerCode);
  setTabOrder(FSubDealerCode, FOperatorCode);
  setTabOrder(FOperatorCode, FPassphrase);
  setTabOrder(FPassphrase, FOpenKeySerial);
  setTabOrder(FOpenKeySerial, FSecretKeySerial);
  setTabOrder(FSecretKeySerial, FImportKeys);
  setTabOrder(FImportKeys, FUpdateConfig);
  setTabOrder(FUpdateConfig, FUseEToken);

  connect(FUseEToken, &QCheckBox::clicked, this, [this] { chkUseETokenClick(); });
  const auto guarded = [this](void (TfrmMainSettings::*handler)()) {
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& error) {
        while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
        UiServices().ErrorBox(this, error.what());
      }
    };
  };
  connect(FImportKeys, &QPushButton::clicked, this, guarded(&TfrmMainSettings::btnImportKeysClick));
  connect(FUpdateConfig, &QPushButton::clicked, this, guarded(&TfrmMainSettings::btnUpateConfigClick));
  resize(288, 317);
}

// The cast gives null when the device is not a TDriver. The initialisation checks for that and
// throws; reading and saving the settings need just the base device.
void TfrmMainSettings::OnCreateFrm() {
  TfrmBaseSettings::OnCreateFrm();
  FDriver = dynamic_cast<TDriver*>(&DeviceManager());
}

void TfrmMainSettings::OnReadSettings() {
  TfrmBaseSettings::OnReadSettings();
  TGatewayPageValues values;
  ReadGatewayPageValues(DeviceManager(), values);
  FAccessPointCode->setText(Q(values.AccessPointCode));
  FSubDealerCode->setText(Q(values.SubDealerCode));
  FOperatorCode->setText(Q(values.OperatorCode));
  QString shown = FPassphrase->text();
  WipeQString(shown);
  FPassphrase->setText(Q(values.SecretKeyPassphrase));
  FSecretKeySerial->setText(Q(values.SecretKeySerial));
  FOpenKeySerial->setText(Q(values.OpenKeySerial));
  FUseEToken->setChecked(values.UseEToken);
  UpdateETokenControls();
}

// Both overloads are overridden because declaring one alone would hide the other in this class.
void TfrmMainSettings::OnSaveSettings(bool& AllowColse) { TfrmBaseSettings::OnSaveSettings(AllowColse); }

void TfrmMainSettings::OnSaveSettings() {
  TGatewayPageValues values;
  values.AccessPointCode = FAccessPointCode->text().toStdString();
  values.SubDealerCode = FSubDealerCode->text().toStdString();
  values.OperatorCode = FOperatorCode->text().toStdString();
  values.SecretKeyPassphrase = FPassphrase->text().toStdString();
  values.SecretKeySerial = FSecretKeySerial->text().toStdString();
  values.OpenKeySerial = FOpenKeySerial->text().toStdString();
  values.UseEToken = FUseEToken->isChecked();
  WriteGatewayPageValues(DeviceManager(), values);
}

void TfrmMainSettings::chkUseETokenClick() { UpdateETokenControls(); }

// Import depends on two states at once: it is enabled only with the token box clear and the page
// not busy. The same edit holds the passphrase or the PIN, so just its label changes.
void TfrmMainSettings::UpdateETokenControls() {
  const bool token = FUseEToken->isChecked();
  FImportKeys->setEnabled(!token && !FBusy);
  FPassphraseLabel->setText(token ? QStringLiteral("PIN-код eToken:") : QStringLiteral("Пароль закрытого ключа:"));
}

void TfrmMainSettings::btnImportKeysClick() {
  const std::string folder = UiServices().ChooseFolder(this, "Выберите каталог с файлами ключей");
  if (folder.empty()) return;
  if (FDriver == nullptr) throw DriverError("Команда не поддерживается устройством");
  TGatewayPageValues values;
  values.SecretKeyPassphrase = FPassphrase->text().toStdString();
  values.OpenKeySerial = FOpenKeySerial->text().toStdString();
  const TKeyImportResult result = FDriver->ImportKeys(folder, KeyCheckSettings(values));
  if (result.Ok) {
    UiServices().InformationBox(this, KeyImportMessage(result));
  } else {
    UiServices().ErrorBox(this, KeyImportMessage(result));
  }
}

void TfrmMainSettings::SetBusy(bool Busy) {
  FBusy = Busy;
  for (QWidget* control :
       std::initializer_list<QWidget*>{FAccessPointCode, FSubDealerCode, FOperatorCode, FUseEToken, FPassphrase,
                                       FSecretKeySerial, FOpenKeySerial, FUpdateConfig}) {
    control->setEnabled(!Busy);
  }
  UpdateETokenControls();
  if (TfrmCommonSettings* owner = OwnerFrm()) owner->SetBusy(Busy);
}

void TfrmMainSettings::btnUpateConfigClick() {
  if (FBusy) return;
  if (FDriver == nullptr) throw DriverError("Команда не поддерживается устройством");
  FProgressDisplay.Start();
  SetBusy(true);
  const TTerminalInitialisation outcome = InitialiseTerminal(
      *FDriver, FProgressDisplay, [this](std::string& description) { return EnableDevice(description); },
      [this] { DisableDevice(); });
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  FProgress->hide();
  SetBusy(false);
  if (outcome.Ok) {
    UiServices().InformationBox(this, outcome.Message);
  } else {
    UiServices().ErrorBox(this, outcome.Message);
  }
}

}  // namespace halcyra::ui
