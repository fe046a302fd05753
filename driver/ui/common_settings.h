#pragma once
// The modal settings window of a device: one tab per settings page, the information tab, OK and
// Cancel, and the menu of additional functions. Pages write into the device only when saved;
// Cancel puts back the last backup the device holds.
#include <QDialog>
#include <QPoint>
#include <QLabel>
#include <QPointer>
#include <string>
#include <vector>

#include "driver/device/settings_window.h"
#include "driver/ui/base_settings.h"
#include "driver/ui/help_popup.h"
#include "driver/ui/qt_russian_texts.h"

class QAction;

class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace halcyra::ui {

class TfrmCommonSettings : public QDialog {
 public:
  TfrmCommonSettings(TBaseDevice& ADeviceManager, const TSettingsPageClasses& PageClasses);
  ~TfrmCommonSettings() override;

  const std::vector<TfrmBaseSettings*>& Pages() const { return FPages; }
  void SetCapDeviceTest(bool Value);
  void SetCapSetDefault(bool Value);
  void SetCapShowHelp(bool Value);
  void SetCapOpenDebugLog(bool Value);

  void AddPage(TfrmBaseSettings* PageFrm);
  void AddPage(const TSettingsPageClass* PageClass);
  void AddPages(const TSettingsPageClasses& PageClasses);
  void NotifyPages(const std::string& Msg, const std::string& Data);

  static std::string GetHelpByID(int ID);
  // The pop-up help for a control, and where it goes: its help context decides.
  std::string GetControlHintByPos(QWidget* Control, QPoint& Pos) const;
  static bool HelpFileExists();
  // Shows the pop-up help of a control, as the context-help button or F1 asks.
  void ShowHelpPopup(QWidget* Control);
  const std::string& LastHelpPopupText() const { return FLastHelpPopup; }
  // The pop-up on show; null once it has closed.
  THelpPopup* HelpPopup() const { return FHelpPopup; }

  // Menu commands, as the menu items run them.
  void ResetToDefaults();
  void RunDeviceTest();
  void ShowSettingsList();
  void OpenCurrentDebugLog();
  void OpenDebugLogFolder();
  void ShowHelp();
  void OpenWebSite();

  // Controls, for the tests and the screenshots.
  QTabWidget* pcPages() const { return FPageControl; }
  QMenu* mAdditionaly() const { return FMenu; }
  QPushButton* btnAdditional() const { return FAdditional; }
  QPushButton* btnOK() const { return FOK; }
  QPushButton* btnCancel() const { return FCancel; }
  QAction* miReset() const { return FReset; }
  QAction* miDeviceTest() const { return FDeviceTest; }
  QAction* miSettingsList() const { return FSettingsList; }
  QAction* miOpenDebugLog() const { return FOpenDebugLog; }
  QAction* miOpenCurrentLog() const { return FOpenCurrentLog; }
  QAction* miOpenLogFolder() const { return FOpenLogFolder; }
  QAction* miHelp() const { return FHelp; }
  // The file name of today's debug log.
  std::string CurrentDebugLogFile() const;

  // While a page works on the device (a catalog download pumping the window's events), the
  // window cannot be closed and its buttons wait.
  void SetBusy(bool Busy);
  bool Busy() const { return FBusy; }

  void done(int Result) override;

 protected:
  void showEvent(QShowEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  bool event(QEvent* Event) override;

 private:
  void BuildHeader(QWidget* header);
  void BuildInformationTab();
  void BuildMenu();
  void FillInformation();
  void ReadPages();
  bool SavePages();
  void AddAdditionalActions();
  void UpdateDebugLogItem();
  void GrowFor(const QWidget* page);
  // Never so small that a caption is cut off.
  void KeepCaptionsWhole();
  void ReportFailure(const std::exception& error);

  // First: the dialogs the window opens are made while it lives.
  TQtRussianTexts FQtTexts;
  std::vector<TfrmBaseSettings*> FPages;
  TBaseDevice* FDeviceManager;
  std::string FCI_www;
  bool FHelpEnabled = false;
  std::string FHelpFile;
  std::string FLastHelpPopup;
  QPointer<THelpPopup> FHelpPopup;

  QLabel* FLogo = nullptr;
  QLabel* FModelName = nullptr;
  QLabel* FDriverVersion = nullptr;
  QTabWidget* FPageControl = nullptr;
  QWidget* FInfoTab = nullptr;
  QLabel* FTypeInfo = nullptr;
  QLabel* FModelInfo = nullptr;
  QLabel* FVerInfo = nullptr;
  QLabel* FDeveloperInfo = nullptr;
  QLabel* FDescriptionInfo = nullptr;
  QLabel* FContactInfo = nullptr;
  QWidget* FHeader = nullptr;
  QWidget* FFooter = nullptr;
  QPushButton* FAdditional = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FReset = nullptr;
  QAction* FDeviceTest = nullptr;
  QAction* FSettingsList = nullptr;
  QAction* FOpenDebugLog = nullptr;
  QAction* FOpenCurrentLog = nullptr;
  QAction* FOpenLogFolder = nullptr;
  QAction* FHelp = nullptr;
  bool FCapOpenDebugLog = true;
  bool FBusy = false;
};

}  // namespace halcyra::ui
