#pragma once
// Every setting of a device in one table with its value and default; values are edited in
// place and go straight into the device's setting records. The caller backs the settings up
// before and keeps or restores them after, by the window's OK or Cancel.
#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui {

class TfrmSettingsList : public QDialog {
 public:
  explicit TfrmSettingsList(TBaseDevice& ADeviceManager, QWidget* Parent = nullptr);

  void BeginEdit();
  void EndEdit(bool Cancel);
  bool Editing() const { return FEditRow >= 0; }

  QTableWidget* lvSettings() const { return FList; }
  QLabel* stStatus() const { return FStatus; }
  QLineEdit* edEdit() const { return FTextEdit; }
  QComboBox* cbEdit() const { return FBoolEdit; }
  QWidget* EditControl() const { return FEditControl; }
  QPushButton* btnDefault() const { return FDefault; }
  QMenu* PopupMenu() const { return FPopup; }
  QAction* miEdit() const { return FEditItem; }
  QAction* miDefault() const { return FDefaultItem; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void RefreshRow(int Row);
  void RefreshAll();
  // Columns as wide as their names and values need at the desktop's font, the window with them.
  void FitColumns();
  void RowChanged(int Row);
  void SetSelectedToDefault();
  void SetAllToDefault();

  TBaseDevice* FDeviceManager;
  QWidget* FEditControl;
  int FEditRow = -1;

  QTableWidget* FList = nullptr;
  QLabel* FStatus = nullptr;
  QLineEdit* FTextEdit = nullptr;
  QComboBox* FBoolEdit = nullptr;
  QPushButton* FDefault = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  QMenu* FPopup = nullptr;
  QAction* FEditItem = nullptr;
  QAction* FDefaultItem = nullptr;
};

}  // namespace halcyra::ui
