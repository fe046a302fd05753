#include "driver/ui/settings_list.h"

#include <algorithm>

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "driver/device/base_device.h"
#include "driver/host/settings.h"
#include "driver/ui/setting_cells.h"

namespace halcyra::ui {
namespace {

QString ValueText(const automation::Variant& value) { return QString::fromStdString(SettingCellText(value)); }

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

TfrmSettingsList::TfrmSettingsList(TBaseDevice& ADeviceManager, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FDeviceManager(&ADeviceManager) {
  setWindowTitle(QStringLiteral("Список настроек"));
  resize(374, 379);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  FList = new QTableWidget(this);
  FList->setObjectName(QStringLiteral("lvSettings"));
  FList->setColumnCount(3);
  FList->setHorizontalHeaderLabels(
      {QStringLiteral("Наименование"), QStringLiteral("Значение"), QStringLiteral("По-умолчанию")});
  FList->setColumnWidth(0, 190);
  FList->setColumnWidth(1, 90);
  FList->setColumnWidth(2, 90);
  FList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FList->horizontalHeader()->setSectionsClickable(false);
  FList->verticalHeader()->setVisible(false);
  FList->verticalHeader()->setDefaultSectionSize(FList->fontMetrics().height() + 6);
  FList->setShowGrid(true);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->setSortingEnabled(false);
  FList->setWordWrap(false);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  FList->installEventFilter(this);
  layout->addWidget(FList, 1);

  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("stStatus"));
  FStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FStatus->setFixedHeight(55);
  FStatus->setWordWrap(true);
  FStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FStatus->setMargin(3);
  layout->addWidget(FStatus);

  auto* footer = new QHBoxLayout();
  FDefault = new QPushButton(QStringLiteral("По-умолчанию"), this);
  FDefault->setToolTip(QStringLiteral("Установить все значения по-умолчанию"));
  FDefault->setAutoDefault(false);
  FOK = new QPushButton(QStringLiteral("ОК"), this);
  FOK->setToolTip(QStringLiteral("Сохранить и закрыть"));
  FOK->setAutoDefault(false);
  FCancel = new QPushButton(QStringLiteral("Отмена"), this);
  FCancel->setToolTip(QStringLiteral("Закрыть без сохранения"));
  FCancel->setAutoDefault(false);
  footer->addWidget(FDefault);
  footer->addStretch(1);
  footer->addWidget(FOK);
  footer->addWidget(FCancel);
  layout->addLayout(footer);

  FPopup = new QMenu(this);
  FEditItem = FPopup->addAction(QStringLiteral("Редактировать"));
  FDefaultItem = FPopup->addAction(QStringLiteral("По-умолчанию"));

  // In-place editors live over the list's cells, hidden until used.
  FTextEdit = new QLineEdit(FList->viewport());
  FTextEdit->setObjectName(QStringLiteral("edEdit"));
  FTextEdit->hide();
  FTextEdit->installEventFilter(this);
  FBoolEdit = new QComboBox(FList->viewport());
  FBoolEdit->setObjectName(QStringLiteral("cbEdit"));
  FBoolEdit->addItems({QStringLiteral("False"), QStringLiteral("True")});
  FBoolEdit->hide();
  FBoolEdit->installEventFilter(this);
  FEditControl = FTextEdit;

  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FDefault, &QPushButton::clicked, this, [this] { SetAllToDefault(); });
  connect(FEditItem, &QAction::triggered, this, [this] { BeginEdit(); });
  connect(FDefaultItem, &QAction::triggered, this, [this] { SetSelectedToDefault(); });
  connect(FList, &QTableWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { FPopup->popup(FList->viewport()->mapToGlobal(pos)); });
  connect(FList, &QTableWidget::cellDoubleClicked, this, [this](int, int) { BeginEdit(); });
  connect(FList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (row != previous) RowChanged(row);
  });

  FList->setRowCount(FDeviceManager->SettingsCount());
  RefreshAll();
  FitColumns();

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TfrmSettingsList::RefreshRow(int Row) {
  const TSettingStruct* setting = FDeviceManager->GetSetting(Row);
  const QString name = setting != nullptr ? QString::fromStdString(setting->Name) : QString();
  const QString value = setting != nullptr ? ValueText(setting->Value.Plain()) : QString();
  const QString byDefault = setting != nullptr ? ValueText(setting->Default) : QString();
  const QString texts[] = {name, value, byDefault};
  for (int column = 0; column < 3; ++column) {
    QTableWidgetItem* item = FList->item(Row, column);
    if (item == nullptr) {
      item = new QTableWidgetItem();
      FList->setItem(Row, column, item);
    }
    item->setText(texts[column]);
  }
}

void TfrmSettingsList::FitColumns() {
  int total = 0;
  for (int column = 0; column < FList->columnCount(); ++column) {
    const int least = FList->columnWidth(column);
    FList->resizeColumnToContents(column);
    const int wanted =
        std::max({least, FList->columnWidth(column), FList->horizontalHeader()->sectionSizeHint(column)});
    FList->setColumnWidth(column, wanted);
    total += wanted;
  }
  const int frame = 2 * FList->frameWidth() + FList->verticalScrollBar()->sizeHint().width();
  const QMargins margins = layout()->contentsMargins();
  const int needed = total + frame + margins.left() + margins.right();
  if (width() < needed) resize(needed, height());
}

void TfrmSettingsList::RefreshAll() {
  for (int row = 0; row < FList->rowCount(); ++row) RefreshRow(row);
}

// An edit still open on the previous row is stored first. EndEdit works from FEditRow rather than
// the current row, so the value goes to the setting it was typed for.
void TfrmSettingsList::RowChanged(int Row) {
  EndEdit(false);
  const TSettingStruct* setting = FDeviceManager->GetSetting(Row);
  FStatus->setText(setting != nullptr ? QString::fromStdString(setting->Description) : QString());
}

void TfrmSettingsList::BeginEdit() {
  if (Editing()) return;
  const int row = FList->currentRow();
  const TSettingStruct* setting = FDeviceManager->GetSetting(row);
  if (row < 0 || setting == nullptr) return;
  if (setting->ValueType == dtBoolean) {
    FBoolEdit->setCurrentIndex(SettingCellTrue(setting->Value.Plain()) ? 1 : 0);
    FEditControl = FBoolEdit;
  } else {
    FTextEdit->setText(ValueText(setting->Value.Plain()));
    FTextEdit->selectAll();
    FEditControl = FTextEdit;
  }
  const int left = FList->columnViewportPosition(0) + FList->columnWidth(0) + 3;
  const int top = FList->rowViewportPosition(row);
  FEditControl->setGeometry(left, top, FList->columnWidth(1), FList->rowHeight(row) + 7);
  FEditRow = row;
  FEditControl->show();
  FEditControl->raise();
  FEditControl->setFocus(Qt::OtherFocusReason);
}

void TfrmSettingsList::EndEdit(bool Cancel) {
  if (!Editing()) return;
  const int row = FEditRow;
  FEditRow = -1;  // the editor losing the focus below must not end the edit twice
  if (!Cancel) {
    const std::optional<bool> chosen = FEditControl == FBoolEdit
                                           ? std::optional<bool>(FBoolEdit->currentText() == QStringLiteral("True"))
                                           : std::nullopt;
    if (StoreEditedValue(*FDeviceManager, row, chosen, FTextEdit->text().toStdString())) RefreshRow(row);
  }
  FEditControl->hide();
  FList->setFocus(Qt::OtherFocusReason);
}

void TfrmSettingsList::SetSelectedToDefault() {
  const int row = FList->currentRow();
  if (ResetRowToDefault(*FDeviceManager, row)) RefreshRow(row);
}

// An edit still open is dropped first; otherwise its text would be written over the default when
// it ended later.
void TfrmSettingsList::SetAllToDefault() {
  EndEdit(true);
  FDeviceManager->SetAllSettingsDefault();
  RefreshAll();
}

bool TfrmSettingsList::eventFilter(QObject* Watched, QEvent* Event) {
  const bool editor = Watched == FTextEdit || Watched == FBoolEdit;
  if (editor && Event->type() == QEvent::FocusOut && Watched == FEditControl) {
    // Leaving the editor keeps the value; a popup of the drop-down list is not leaving it.
    if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) EndEdit(false);
    return false;
  }
  if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
    return QDialog::eventFilter(Watched, Event);
  auto* key = static_cast<QKeyEvent*>(Event);
  const bool enter = IsEnter(key);
  const bool escape = key->key() == Qt::Key_Escape;
  if (editor) {
    if (!enter && !escape) return false;
    // Claim the key before the dialog takes it as OK or Cancel.
    if (Event->type() == QEvent::ShortcutOverride) {
      Event->accept();
      return true;
    }
    if (Editing()) {
      EndEdit(escape);
    } else if (enter) {
      BeginEdit();
    }
    return true;
  }
  if (Watched == FList && Event->type() == QEvent::KeyPress) {
    if (enter || key->key() == Qt::Key_F2) {
      BeginEdit();
      return true;
    }
    if (escape && Editing()) {
      EndEdit(false);
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace halcyra::ui
