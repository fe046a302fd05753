#include "driver/ui/common_settings.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

#include "driver/device/base_device.h"
#include "driver/host/result_codes/result_codes.h"
#include "driver/host/debug_log.h"
#include "driver/host/device_types.h"
#include "driver/host/driver_error.h"
#include "driver/manual/markdown_renderer.h"
#include "driver/support/path_text.h"
#include "driver/ui/settings_help_texts.h"
#include "driver/ui/settings_list.h"
#include "driver/ui/settings_sequences.h"
#include "driver/ui/ui_services.h"

namespace halcyra::ui {
namespace {

constexpr const char* kHelpContext = "helpContext";
constexpr int kPagesHelp = 10000;
constexpr int kHeaderHeight = 49;
constexpr int kFooterHeight = 53;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 400;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Restores the normal cursor however a command ends.
class BusyCursor {
 public:
  // Qt keeps override cursors on a stack, so nested busy sections work as long as each push has
  // its own pop.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would pop the cursor a second time when destroyed.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Draws the logo in code, so no image file is needed. The transparent fill lets the header colour
// show around the rounded corners.
QPixmap MakeLogo() {
  QPixmap logo(112, 33);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(40, 40, 40));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0.5, 0.5, 111, 32), 6, 6);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(17);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  painter.setFont(font);
  painter.setPen(QColor(255, 198, 0));
  painter.drawText(QRectF(0, 0, 112, 33), Qt::AlignCenter, QStringLiteral("HALCYRA"));
  return logo;
}

}  // namespace

TfrmCommonSettings::TfrmCommonSettings(TBaseDevice& ADeviceManager, const TSettingsPageClasses& PageClasses)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      FDeviceManager(&ADeviceManager) {
  setWindowTitle(QStringLiteral("Настройки"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  FHeader = new QWidget(this);
  BuildHeader(FHeader);
  layout->addWidget(FHeader);

  auto* content = new QWidget(this);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(6, 6, 6, 0);
  FPageControl = new QTabWidget(content);
  FPageControl->setObjectName(QStringLiteral("pcPages"));
  FPageControl->setProperty(kHelpContext, kPagesHelp);
  FPageControl->setUsesScrollButtons(true);
  contentLayout->addWidget(FPageControl);
  layout->addWidget(content, 1);

  FFooter = new QWidget(this);
  FFooter->setFixedHeight(kFooterHeight);
  auto* footer = new QHBoxLayout(FFooter);
  footer->setContentsMargins(8, 0, 8, 0);
  FAdditional = new QPushButton(QStringLiteral("Дополнительно"), FFooter);
  FAdditional->setToolTip(QStringLiteral("Дополнительные функции"));
  FAdditional->setProperty(kHelpContext, 1000);
  FAdditional->setAutoDefault(false);
  FOK = new QPushButton(QStringLiteral("ОК"), FFooter);
  FOK->setToolTip(QStringLiteral("Сохранить и закрыть"));
  FOK->setProperty(kHelpContext, 1001);
  FOK->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Отмена"), FFooter);
  FCancel->setToolTip(QStringLiteral("Закрыть без сохранения"));
  FCancel->setProperty(kHelpContext, 1002);
  FCancel->setAutoDefault(false);
  footer->addWidget(FAdditional);
  footer->addStretch(1);
  footer->addWidget(FOK);
  footer->addWidget(FCancel);
  layout->addWidget(FFooter);
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  BuildInformationTab();
  BuildMenu();
  connect(FAdditional, &QPushButton::clicked, this,
          [this] { FMenu->popup(FAdditional->mapToGlobal(FAdditional->rect().bottomLeft())); });

  AddPages(PageClasses);
  FillInformation();
  ReadPages();
  FPageControl->setCurrentIndex(0);
  if (FPageControl->count() == 1) SetCapSetDefault(false);
  FHelpEnabled = HelpFileExists();
  SetCapShowHelp(FHelpEnabled);
  FPageControl->setToolTip(QStringLiteral("Настройка параметров и подробная информация о драйвере"));
  AddAdditionalActions();

  KeepCaptionsWhole();
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

TfrmCommonSettings::~TfrmCommonSettings() = default;

void TfrmCommonSettings::BuildHeader(QWidget* header) {
  header->setFixedHeight(kHeaderHeight);
  // Without this the widget wouldn't paint the palette's window colour set below.
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  palette.setColor(QPalette::Window, QColor(255, 198, 0));
  palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
  header->setPalette(palette);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(8, 4, 8, 4);
  FLogo = new QLabel(header);
  FLogo->setPixmap(MakeLogo());
  FLogo->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the window watches the label's mouse events in eventFilter.
  FLogo->installEventFilter(this);
  layout->addWidget(FLogo);
  layout->addSpacing(12);
  // The model name takes all the width beside the logo, so that it wraps only when it must:
  // the header has room for two lines.
  auto* right = new QVBoxLayout();
  right->setSpacing(0);
  FModelName = new QLabel(header);
  FModelName->setObjectName(QStringLiteral("lbModelName"));
  FModelName->setWordWrap(true);
  FModelName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont bold = FModelName->font();
  bold.setBold(true);
  FModelName->setFont(bold);
  FDriverVersion = new QLabel(header);
  FDriverVersion->setObjectName(QStringLiteral("lbDiverVersion"));
  FDriverVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  right->addWidget(FModelName);
  right->addWidget(FDriverVersion);
  layout->addLayout(right, 1);
}

void TfrmCommonSettings::BuildInformationTab() {
  // Created without a parent; addTab at the end hands ownership to the tab control.
  FInfoTab = new QWidget();
  FInfoTab->setObjectName(QStringLiteral("tsInformation"));
  auto* grid = new QGridLayout(FInfoTab);
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(8);
  // Adds one line to the grid, a bold caption in column 0 and a wrapping, selectable value in
  // column 1, and returns the value label for FillInformation to fill.
  const auto row = [&](int index, const char* caption, const char* name) {
    auto* label = new QLabel(QString::fromUtf8(caption), FInfoTab);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* value = new QLabel(FInfoTab);
    value->setObjectName(QString::fromUtf8(name));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, index, 0);
    grid->addWidget(value, index, 1);
    return value;
  };
  FTypeInfo = row(0, "Тип:", "lbTypeInfo");
  FModelInfo = row(1, "Модель:", "lbModelInfo");
  FVerInfo = row(2, "Версия:", "lbVerInfo");
  FDeveloperInfo = row(3, "Разработчик:", "lbDeveloperInfo");
  FDescriptionInfo = row(4, "Описание:", "lbDescriptionInfo");
  FContactInfo = row(5, "Контактная информация:", "lbContactinfo");
  // The contacts take the rest of the tab.
  grid->setRowStretch(5, 1);
  FPageControl->addTab(FInfoTab, QStringLiteral("Информация"));
}

void TfrmCommonSettings::BuildMenu() {
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("mAdditionaly"));
  FReset = FMenu->addAction(QStringLiteral("Установить значения по-умолчанию"));
  FDeviceTest = FMenu->addAction(QStringLiteral("Выполнить тест устройства"));
  FSettingsList = FMenu->addAction(QStringLiteral("Показать полный список настроек"));
  auto* logs = new QMenu(QStringLiteral("Просмотр отладочных логов"), FMenu);
  FOpenCurrentLog = logs->addAction(QStringLiteral("Открыть текущий отладочный лог"));
  FOpenLogFolder = logs->addAction(QStringLiteral("Открыть папку с файлами отладочных логов"));
  FOpenDebugLog = FMenu->addMenu(logs);
  FMenu->addSeparator();
  FHelp = FMenu->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Справка"));

  // Wraps a menu command in a slot that reports standard exceptions in a message box, since an
  // exception must not escape from a slot into Qt's event loop.
  const auto guarded = [this](void (TfrmCommonSettings::*command)()) {
    return [this, command] {
      try {
        (this->*command)();
      } catch (const std::exception& error) {
        ReportFailure(error);
      }
    };
  };
  connect(FReset, &QAction::triggered, this, guarded(&TfrmCommonSettings::ResetToDefaults));
  connect(FDeviceTest, &QAction::triggered, this, guarded(&TfrmCommonSettings::RunDeviceTest));
  connect(FSettingsList, &QAction::triggered, this, guarded(&TfrmCommonSettings::ShowSettingsList));
  connect(FOpenCurrentLog, &QAction::triggered, this, guarded(&TfrmCommonSettings::OpenCurrentDebugLog));
  connect(FOpenLogFolder, &QAction::triggered, this, guarded(&TfrmCommonSettings::OpenDebugLogFolder));
  connect(FHelp, &QAction::triggered, this, guarded(&TfrmCommonSettings::ShowHelp));
  // The setting may have changed since the window opened, so the log submenu is checked again each
  // time the menu appears.
  connect(FMenu, &QMenu::aboutToShow, this, [this] { UpdateDebugLogItem(); });
  UpdateDebugLogItem();
}

void TfrmCommonSettings::UpdateDebugLogItem() {
  bool enabled = false;
  try {
    // The submenu needs both the window's capability flag and the device's setting. With the flag
    // off, the setting isn't read at all.
    enabled = FCapOpenDebugLog && FDeviceManager->GetSettingValueBool("DebugLogEnabled");
  } catch (const std::exception&) {
    enabled = false;  // a value that is no Boolean offers no logs
  }
  FOpenDebugLog->setVisible(enabled);
  FOpenDebugLog->setEnabled(enabled);
}

void TfrmCommonSettings::SetCapDeviceTest(bool Value) {
  FDeviceTest->setVisible(Value);
  FDeviceTest->setEnabled(Value);
}

void TfrmCommonSettings::SetCapSetDefault(bool Value) {
  FReset->setVisible(Value);
  FReset->setEnabled(Value);
}

void TfrmCommonSettings::SetCapShowHelp(bool Value) {
  FHelp->setVisible(Value);
  FHelp->setEnabled(Value);
}

void TfrmCommonSettings::SetCapOpenDebugLog(bool Value) {
  // The flag is kept rather than applied directly, because UpdateDebugLogItem has to combine it
  // with the device's setting each time.
  FCapOpenDebugLog = Value;
  UpdateDebugLogItem();
}

void TfrmCommonSettings::FillInformation() {
  const TDeviceInfoStruct& info = FDeviceManager->DeviceInfo();
  const QString version = Q(VersionText(info));
  FModelName->setText(Q(info.ModelName));
  FModelInfo->setText(Q(info.ModelName));
  FDriverVersion->setText(version);
  FVerInfo->setText(version);
  FTypeInfo->setText(Q(DeviceTypeName(info.TypeName)));
  FDeveloperInfo->setText(Q(info.DeveloperName));
  FDescriptionInfo->setText(Q(info.Description));
  // Tab stops do not show in a label: the caption and its value are set apart by spaces.
  QString contacts = Q(ContactsText(info)).trimmed();
  contacts.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  contacts.replace(QLatin1Char('\t'), QStringLiteral("  "));
  FContactInfo->setText(contacts);
  // Keeps the contacts as the device gave them, with tabs and line ends intact, beside the adapted
  // text shown in the label.
  FContactInfo->setProperty("contactsText", Q(ContactsText(info)));
  FCI_www = info.CI_www;
}

void TfrmCommonSettings::AddPage(TfrmBaseSettings* PageFrm) {
  auto* sheet = new QWidget();
  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  FPageControl->insertTab(FPageControl->count() - 1, sheet, Q(PageFrm->Caption()));
  FPages.push_back(PageFrm);
  PageFrm->SetOwnerFrm(this);
  PageFrm->setParent(sheet);
  PageFrm->setWindowFlags(Qt::Widget);
  PageFrm->setProperty(kHelpContext, 0);
  sheetLayout->addWidget(PageFrm);
  PageFrm->setVisible(true);
  GrowFor(PageFrm);
  KeepCaptionsWhole();
}

void TfrmCommonSettings::KeepCaptionsWhole() {
  // The layout knows what every tab needs for its captions to stay whole.
  setMinimumSize(minimumSizeHint().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
}

// Enlarges the window to fit a page and never shrinks it. For a 400 by 300 page with a frame width
// of 1 and a tab row of 24, borders are 2 * (6 + 1) = 14, so the window needs 414 by 300 + 49 + 53
// + 24 + 14 = 440.
void TfrmCommonSettings::GrowFor(const QWidget* page) {
  const QSize pageSize = page->size().expandedTo(page->sizeHint());
  const int tabRow = FPageControl->tabBar()->sizeHint().height();
  const int borders = 2 * (6 + FPageControl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  const QSize needed(pageSize.width() + borders, pageSize.height() + kHeaderHeight + kFooterHeight + tabRow + borders);
  resize(size().expandedTo(needed));
}

void TfrmCommonSettings::AddPage(const TSettingsPageClass* PageClass) {
  // The device layer knows pages only by the abstract class; the cast finds the factory that can
  // build a widget. A null pointer or a foreign class fails the cast and raises the error below.
  const auto* factory = dynamic_cast<const TSettingsPageFactory*>(PageClass);
  if (factory == nullptr) throw DriverError("Неизвестная страница настроек");
  // TSettingsPageClassOf runs OnCreateFrm inside Create, so a caption set there is ready when
  // AddPage names the tab.
  AddPage(factory->Create(this, *FDeviceManager));
}

void TfrmCommonSettings::AddPages(const TSettingsPageClasses& PageClasses) {
  for (const TSettingsPageClass* pageClass : PageClasses) AddPage(pageClass);
}

void TfrmCommonSettings::NotifyPages(const std::string& Msg, const std::string& Data) {
  // The page that sent the message through NotifyOwner receives it too.
  for (TfrmBaseSettings* page : FPages) page->OnNotify(Msg, Data);
}

void TfrmCommonSettings::ReadPages() {
  for (TfrmBaseSettings* page : FPages) page->OnReadSettings();
}

bool TfrmCommonSettings::SavePages() { return ui::SavePages(FPages); }

void TfrmCommonSettings::AddAdditionalActions() {
  const int32_t count = FDeviceManager->AddActionsCount();
  if (count <= 0) return;
  FMenu->addSeparator();
  for (int32_t index = 0; index < count; ++index) {
    const TAdditionalAction* action = FDeviceManager->GetAddAction(index);
    // A missing action is skipped, while the others keep their own index as item data.
    if (action == nullptr) continue;
    QAction* item = FMenu->addAction(style()->standardIcon(QStyle::SP_CommandLink), Q(action->Caption));
    item->setData(index);
    // The identifier is copied into the slot, so a later click doesn't depend on the action
    // pointer obtained here.
    const std::string id = action->ID;
    connect(item, &QAction::triggered, this, [this, id] {
      try {
        std::string description;
        // Only a non-zero result is shown to the user; success is silent.
        if (FDeviceManager->RunAdditionalAction(id, description) != 0) UiServices().ErrorBox(this, description);
      } catch (const std::exception& error) {
        ReportFailure(error);
      }
    });
  }
}

void TfrmCommonSettings::SetBusy(bool Busy) {
  FBusy = Busy;
  for (QPushButton* button : {FAdditional, FOK, FCancel}) button->setEnabled(!Busy);
}

// OK, Cancel, Escape and the title bar's close button all arrive here, so this one check of FBusy
// is enough to keep the window open during work.
void TfrmCommonSettings::done(int Result) {
  if (FBusy) return;
  if (Result == QDialog::Accepted) {
    bool saved = false;
    try {
      saved = SavePages();
    } catch (const std::exception& error) {
      // The failure is reported and saved stays false, so the window remains open with the user's
      // input.
      ReportFailure(error);
    }
    if (!saved) return;  // a page refused: the window stays open
  } else {
    FDeviceManager->RestoreSettings();
  }
  QDialog::done(Result);
}

void TfrmCommonSettings::ResetToDefaults() {
  FDeviceManager->SetAllSettingsDefault();
  // The defaults went straight into the device. Without rereading, the controls would still show
  // the old values and OK would write them back.
  ReadPages();
}

void TfrmCommonSettings::RunDeviceTest() {
  std::string text;
  bool success = false;
  {
    BusyCursor busy;
    success = TestDeviceWithPages(
        *FDeviceManager, [this] { return SavePages(); }, text);
  }
  if (!success) UiServices().ErrorBox(this, text);
}

void TfrmCommonSettings::ShowSettingsList() {
  // The backup lets a cancelled list be undone. After acceptance the pages are reread so that
  // their controls match the device.
  FDeviceManager->StoreSettings();
  TfrmSettingsList list(*FDeviceManager, this);
  if (list.exec() == QDialog::Accepted) {
    ReadPages();
  } else {
    FDeviceManager->RestoreSettings();
  }
}

// The driver writes its debug log below the common data folder, not into the device folder.
std::string TfrmCommonSettings::CurrentDebugLogFile() const {
  return TDebugLog::FileName(TDebugLog::DebugLogFolder(), std::chrono::system_clock::now());
}

void TfrmCommonSettings::OpenCurrentDebugLog() {
  const std::string file = CurrentDebugLogFile();
  std::error_code error;
  // This overload reports trouble through the error code instead of throwing, so a missing or
  // unreadable path leads to the message below.
  if (std::filesystem::is_regular_file(file, error)) {
    UiServices().OpenDocument(file);
  } else {
    UiServices().InformationBox(this, "Отладочный лог не найден!");
  }
}

void TfrmCommonSettings::OpenDebugLogFolder() {
  const std::string file = UiServices().ChooseFile(this, TDebugLog::DebugLogFolder(), "Файлы log (*.log)");
  if (!file.empty()) UiServices().OpenDocument(file);
}

void TfrmCommonSettings::ShowHelp() {
  TMarkdownRenderer::Render("help", "Справка", [](const std::filesystem::path& HtmlFile, const std::string& Caption) {
    UiServices().ShowDocument(Utf8FromPath(HtmlFile), Caption);
  });
}

void TfrmCommonSettings::OpenWebSite() {
  BusyCursor busy;
  if (!FCI_www.empty()) UiServices().OpenDocument(FCI_www);
}

bool TfrmCommonSettings::HelpFileExists() { return TMarkdownRenderer::SourceExist("help"); }

std::string TfrmCommonSettings::GetHelpByID(int ID) { return SettingsHelpText(ID); }

// Climbs from the control to the first non-zero help number, stopping short of the window. A label
// on a page finds none on itself or the page and reaches 10000 at the tab control, so the label's
// own tooltip is returned. Pos changes only in that case; otherwise the caller's position stands.
std::string TfrmCommonSettings::GetControlHintByPos(QWidget* Control, QPoint& Pos) const {
  // Controls without their own help context take their parent's.
  int context = 0;
  for (QWidget* widget = Control; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    context = widget->property(kHelpContext).toInt();
    if (context != 0) break;
  }
  if (context == kPagesHelp) {
    Pos = Control->mapToGlobal(QPoint(0, 0));
    return Control->toolTip().toStdString();
  }
  if (context >= 1000 && context <= 1003) return GetHelpByID(context);
  return {};  // topics of a compiled help file: the window names none
}

void TfrmCommonSettings::ShowHelpPopup(QWidget* Control) {
  if (Control == nullptr) return;
  QPoint pos = Control->mapToGlobal(QPoint(0, Control->height()));
  FLastHelpPopup = GetControlHintByPos(Control, pos);
  if (FHelpPopup) FHelpPopup->close();
  if (FLastHelpPopup.empty()) return;
  QString text = Q(FLastHelpPopup);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  FHelpPopup = new THelpPopup(this, text);
  FHelpPopup->Popup(pos);
}

// Clears all override cursors first, including any left by a page's EnableDevice, so the error box
// doesn't appear under a wait cursor.
void TfrmCommonSettings::ReportFailure(const std::exception& error) {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  UiServices().ErrorBox(this, error.what());
}

void TfrmCommonSettings::keyPressEvent(QKeyEvent* Event) {
  // F1 asks for the help of the focused control; controls pass it on to their window.
  if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier) {
    // With no focused control this passes null, which ShowHelpPopup ignores. The key counts as
    // handled either way.
    ShowHelpPopup(focusWidget());
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TfrmCommonSettings::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  raise();
  activateWindow();
}

bool TfrmCommonSettings::eventFilter(QObject* Watched, QEvent* Event) {
  // Acts on release of the left button over the logo. Returning true ends the event here; other
  // events go on to the dialog.
  if (Watched == FLogo && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    OpenWebSite();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

bool TfrmCommonSettings::event(QEvent* Event) {
  // Context help of the title bar's help button reaches the window from the control clicked.
  if (Event->type() == QEvent::QueryWhatsThis) {
    // Accepting the query tells Qt that help is available at this point.
    Event->accept();
    return true;
  }
  if (Event->type() == QEvent::WhatsThis) {
    const auto* help = static_cast<QHelpEvent*>(Event);
    QWidget* control = childAt(help->pos());
    // A click on bare window area has no child, so the window itself is passed. The parent search
    // then ends at once with number 0 and no popup appears.
    ShowHelpPopup(control != nullptr ? control : this);
    return true;
  }
  return QDialog::event(Event);
}

}  // namespace halcyra::ui
