/*
 * Works the settings window of a test device with simulated clicks and keys, then compares the
 * widgets with the device's stored settings. Pages hold typed values apart from the device until
 * OK, a device test or a trial enabling writes them, and the last two put the earlier values back.
 * Messages, opened files and device calls are not shown to anyone but collected in errors,
 * informations, opened and journal, which the tests read. Modal dialogs need their handler set
 * before the action that opens them, since that action returns only after the dialog has closed.
 */
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "driver/device/base_device.h"
#include "driver/host/device_types.h"
#include "driver/ui/qt_window_system.h"
#include "driver/ui/settings_list.h"
#include "tests/ui/ui_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;
using CommonSettingsTest = UiFixture;

// The pages go in the constructor, ahead of the test body, because MakeWindow builds its tabs from
// the pages the device has at that moment.
class EmptyDeviceTest : public UiFixture {
 protected:
  EmptyDeviceTest() { device->pages.clear(); }
};

TEST_F(CommonSettingsTest, ShowsPagesThenInformationAndFillsTheInformationTab) {
  auto window = MakeWindow();
  EXPECT_EQ(window->windowTitle(), "Настройки");
  QTabWidget* tabs = window->pcPages();
  // One page of the device plus the information tab, which comes last. Fatal, since the tabs are
  // read by index below.
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Параметры");
  EXPECT_EQ(tabs->tabText(1), "Информация");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->toolTip(), "Настройка параметров и подробная информация о драйвере");
  const auto label = [&](const char* name) { return window->findChild<QLabel*>(name)->text(); };
  EXPECT_EQ(label("lbModelName"), "Тестовый терминал");
  EXPECT_EQ(label("lbModelInfo"), "Тестовый терминал");
  // The version stands in two labels, and both must agree with the device's own information.
  EXPECT_EQ(label("lbVerInfo"), label("lbDiverVersion"));
  EXPECT_EQ(label("lbVerInfo"), QString::fromStdString(VersionText(device->DeviceInfo())));
  EXPECT_EQ(label("lbTypeInfo"), QString::fromStdString(DeviceTypeName("ServiceTerminal")));
  EXPECT_EQ(label("lbDeveloperInfo"), QString::fromStdString(device->DeviceInfo().DeveloperName));
  EXPECT_EQ(label("lbDescriptionInfo"), "Драйвер для проверки окон настроек");
  EXPECT_TRUE(label("lbContactinfo").startsWith("E-mail:"));
  // The exact size depends on fonts and style, so only the minimum is checked.
  EXPECT_GE(window->width(), 320);
  EXPECT_GE(window->height(), 400);
  EXPECT_EQ(window->btnOK()->text(), "ОК");
  EXPECT_EQ(window->btnOK()->toolTip(), "Сохранить и закрыть");
  EXPECT_EQ(window->btnCancel()->toolTip(), "Закрыть без сохранения");
  EXPECT_EQ(window->btnAdditional()->toolTip(), "Дополнительные функции");
  EXPECT_EQ(PageOf(*window)->edtNote->text(), "без примечаний");
}

TEST_F(EmptyDeviceTest, ADeviceWithoutPagesShowsOnlyInformationWithoutReset) {
  auto window = MakeWindow();
  ASSERT_EQ(window->pcPages()->count(), 1);
  EXPECT_EQ(window->pcPages()->tabText(0), "Информация");
  // QAction::isVisible tells whether the item is meant to be shown, so the menu need not be open
  // for this check.
  EXPECT_FALSE(window->miReset()->isVisible());
  EXPECT_TRUE(window->miSettingsList()->isVisible());
}

TEST_F(CommonSettingsTest, MenuHoldsTheItemsInOrderWithTheirCaptions) {
  auto window = MakeWindow();
  QStringList captions;
  // actions() lists hidden items too, so the debug log entry is found here even while logging is
  // off. Separators are written as "-" to check order and grouping in one comparison.
  for (QAction* action : window->mAdditionaly()->actions()) captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions, (QStringList{"Установить значения по-умолчанию", "Выполнить тест устройства",
                                   "Показать полный список настроек", "Просмотр отладочных логов", "-", "Справка"}));
  QStringList logItems;
  for (QAction* action : window->miOpenDebugLog()->menu()->actions()) logItems << action->text();
  EXPECT_EQ(logItems, (QStringList{"Открыть текущий отладочный лог", "Открыть папку с файлами отладочных логов"}));
  EXPECT_TRUE(window->miHelp()->isVisible());  // this module carries the manual
  window->SetCapDeviceTest(false);
  EXPECT_FALSE(window->miDeviceTest()->isVisible());
}

TEST_F(CommonSettingsTest, TypedTextReachesTheDeviceOnlyWithOk) {
  struct Case {
    const char* name;
    std::function<void(ui::TfrmCommonSettings&)> close;
    bool kept;
  };
  // Enter and Esc are sent to the page's edit and not to the window, so these rows also show that
  // the edit lets the dialog have them. Closing by the window's button has to count as Cancel.
  const Case cases[] = {
      {"click OK", [](auto& w) { QTest::mouseClick(w.btnOK(), Qt::LeftButton); }, true},
      {"Enter", [](auto& w) { QTest::keyClick(PageOf(w)->edtNote, Qt::Key_Return); }, true},
      {"click Cancel", [](auto& w) { QTest::mouseClick(w.btnCancel(), Qt::LeftButton); }, false},
      {"Esc", [](auto& w) { QTest::keyClick(PageOf(w)->edtNote, Qt::Key_Escape); }, false},
      {"close button", [](auto& w) { w.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows that keep the text leave it in the device, so the starting value is set again for
    // each row.
    device->SetSettingValue("Note", Variant("старое"));
    auto window = MakeWindow();
    window->show();
    QLineEdit* edit = PageOf(*window)->edtNote;
    edit->setFocus();
    edit->selectAll();
    // QTest::keyClicks sends characters by their Latin-1 value, which has no place for Cyrillic,
    // so such text goes through TypeText.
    TypeText(edit, QStringLiteral("Касса №2"));
    // Checked before closing: typing alone must not change the device.
    EXPECT_EQ(Note(), "старое");
    c.close(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), c.kept ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(Note(), c.kept ? "Касса №2" : "старое");
  }
}

TEST_F(CommonSettingsTest, APageThatRefusesKeepsTheWindowOpen) {
  auto window = MakeWindow();
  window->show();
  // The flag is static and so acts on every NotePage at once. The second click shows that a
  // refusal leaves the window usable: the same button closes it once the page accepts.
  NotePage::refuse = true;
  QTest::mouseClick(window->btnOK(), Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  NotePage::refuse = false;
  QTest::mouseClick(window->btnOK(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

// Two levels of saving meet here. Accepting the list writes to the device at once, yet cancelling
// the main window must undo that as well: Count goes from 5 to 42 and back to 5. The window
// therefore needs the values from the time it was opened, not from the time the list closed.
TEST_F(CommonSettingsTest, CancelAfterTheAcceptedSettingsListPutsBackTheEarlierValues) {
  device->SetSettingValue("Count", Variant(int32_t{5}));
  auto window = MakeWindow();
  window->show();
  WhenModal(
      [](QWidget* modal) {
        auto* list = dynamic_cast<ui::TfrmSettingsList*>(modal);
        ASSERT_NE(list, nullptr);
        list->lvSettings()->setFocus();
        // Rows are addressed by position, so a setting added ahead of these would send the typing
        // to another one.
        list->lvSettings()->setCurrentCell(4, 0);  // "Количество"
        // F2 opens the editor here and Return does so for the second row, which covers both ways
        // in.
        QTest::keyClick(list->lvSettings(), Qt::Key_F2);
        list->edEdit()->selectAll();
        QTest::keyClicks(list->edEdit(), "42");
        QTest::keyClick(list->edEdit(), Qt::Key_Return);
        list->lvSettings()->setCurrentCell(3, 0);  // "Примечание"
        QTest::keyClick(list->lvSettings(), Qt::Key_Return);
        list->edEdit()->selectAll();
        TypeText(list->edEdit(), QStringLiteral("из списка"));
        QTest::keyClick(list->edEdit(), Qt::Key_Return);
        // The button is picked by its place among the list's push buttons; adding one before it
        // would make this click hit another.
        QTest::mouseClick(list->findChildren<QPushButton*>().at(1), Qt::LeftButton);  // ОК
      },
      window.get());
  window->miSettingsList()->trigger();
  EXPECT_EQ(device->GetSettingValueInt("Count"), 42);
  EXPECT_EQ(PageOf(*window)->edtNote->text(), "из списка");  // pages read again
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(device->GetSettingValueInt("Count"), 5);
  EXPECT_EQ(Note(), "без примечаний");
}

TEST_F(CommonSettingsTest, ACancelledSettingsListRestoresAtOnce) {
  auto window = MakeWindow();
  window->show();
  WhenModal(
      [](QWidget* modal) {
        auto* list = dynamic_cast<ui::TfrmSettingsList*>(modal);
        // Changes values inside the list so that reject has something to undo.
        QTest::mouseClick(list->btnDefault(), Qt::LeftButton);
        list->reject();
      },
      window.get());
  // Set after the window was built, so the 9 expected below is the value from when the list
  // opened. Restoring what the window had found at its own start would bring back an earlier
  // value.
  device->SetSettingValue("Count", Variant(int32_t{9}));
  window->miSettingsList()->trigger();
  EXPECT_EQ(device->GetSettingValueInt("Count"), 9);
}

// One window hides the item first and shows it later, so its visibility can't be settled once when
// the window is built.
TEST_F(CommonSettingsTest, DebugLogItemFollowsTheSettingEachTimeTheMenuOpens) {
  auto window = MakeWindow();
  window->show();
  QTest::mouseClick(window->btnAdditional(), Qt::LeftButton);
  EXPECT_TRUE(window->mAdditionaly()->isVisible());
  EXPECT_FALSE(window->miOpenDebugLog()->isVisible());
  // Closed first, so that the next click opens the menu again and the item is worked out anew.
  window->mAdditionaly()->close();
  device->SetSettingValue("DebugLogEnabled", Variant(true));
  QTest::mouseClick(window->btnAdditional(), Qt::LeftButton);
  EXPECT_TRUE(window->miOpenDebugLog()->isVisible());
  window->mAdditionaly()->close();
}

// The window opens the debug log the driver writes today, wherever the device folder is.
TEST_F(CommonSettingsTest, CurrentDebugLogIsTheFileTheDriverWritesOrIsReportedMissing) {
  device->SetSettingValue("DebugLogEnabled", Variant(true));
  Variant out;
  // Makes the driver write to its log; the method's name is then looked for in the file's text.
  Call(*device, "GetDeviceInfo", {Variant(), Variant::ByRef(out), Variant(int32_t{0})});
  auto window = MakeWindow();
  window->miOpenCurrentLog()->trigger();
  EXPECT_TRUE(informations.empty());
  ASSERT_EQ(opened.size(), 1u);
  const std::filesystem::path log = opened[0];
  EXPECT_EQ(log.filename().string(), "Debug_" + QDate::currentDate().toString("yyyy.MM.dd").toStdString() + ".log");
  EXPECT_NE(ReadFile(log.string()).find("GetDeviceInfo"), std::string::npos);

  // The folder's dialog starts where that file is.
  window->miOpenLogFolder()->trigger();
  ASSERT_EQ(opened.size(), 2u);
  // With chosenFile not yet set, the dialog counts as cancelled and adds only its "choose" entry,
  // made of the start folder and the filter. Once a file is chosen, its path becomes the last
  // entry.
  EXPECT_EQ(opened[1], "choose " + log.parent_path().string() + "/ Файлы log (*.log)");
  chosenFile = "/tmp/chosen.log";
  window->miOpenLogFolder()->trigger();
  EXPECT_EQ(opened.back(), "/tmp/chosen.log");

  // With the file gone, the same menu item has to report it and must not try to open anything.
  std::filesystem::remove(log);
  opened.clear();
  window->miOpenCurrentLog()->trigger();
  EXPECT_EQ(informations, std::vector<std::string>{"Отладочный лог не найден!"});
  EXPECT_TRUE(opened.empty());
}

// The dialogs the window opens speak Russian while it is open; afterwards the host's texts are back.
TEST_F(CommonSettingsTest, QtDialogsSpeakRussianWhileTheWindowIsOpen) {
  // A new button box per call shows the translation in force at that moment.
  const auto cancelText = [] {
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
  };
  const auto lookIn = [] {
    QFileDialog dialog;
    // Qt's own dialog is needed here, because a native one has no QLabel children to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    return labels.join('|');
  };
  const QString englishCancel = cancelText();
  EXPECT_EQ(englishCancel, "Cancel");
  {
    auto window = MakeWindow();
    EXPECT_EQ(cancelText(), "Отмена");
    EXPECT_TRUE(lookIn().contains("Перейти к:")) << lookIn().toStdString();
  }
  EXPECT_EQ(cancelText(), englishCancel);
}

TEST_F(CommonSettingsTest, ResetSetsDefaultsAndReadsThePagesAgain) {
  device->SetSettingValue("Note", Variant("изменено"));
  device->SetSettingValue("Count", Variant(int32_t{8}));
  auto window = MakeWindow();
  EXPECT_EQ(PageOf(*window)->edtNote->text(), "изменено");
  // Resetting the device is not enough. If the page were not read again, its edit would still hold
  // the old text, and OK would write that back over the default.
  window->miReset()->trigger();
  EXPECT_EQ(PageOf(*window)->edtNote->text(), "без примечаний");
  EXPECT_EQ(device->GetSettingValueInt("Count"), 3);
}

TEST_F(CommonSettingsTest, DeviceTestReportsTheFailingStepAndRestoresTheSettings) {
  struct Case {
    const char* name;
    int32_t enableCode;
    bool refuse;
    bool testAnswer;
    std::vector<std::string> errors;
  };
  // Each row ends at another step: enabling, writing the pages' values, the device's own test, or
  // none. The first error text is the one set through hookText below.
  const Case cases[] = {
      {"enable fails", 1001, false, true, {"Сбой при включении"}},
      {"page refuses", 0, true, true, {"Не удалось записать текущие настройки"}},
      {"test fails", 0, false, false, {"Команда не поддерживается устройством"}},
      {"test passes", 0, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    // The journal is shared by the rows; a DoDisable left from an earlier one would satisfy the
    // check at the end.
    journal->clear();
    device->enableCode = c.enableCode;
    device->hookText = "Сбой при включении";
    device->deviceTestAnswer = c.testAnswer;
    NotePage::refuse = c.refuse;
    auto window = MakeWindow();
    PageOf(*window)->edtNote->setText("на время теста");
    window->miDeviceTest()->trigger();
    EXPECT_EQ(errors, c.errors);
    // The text typed for the test must not stay in the device, whichever step failed, and also
    // when the test passed.
    EXPECT_EQ(Note(), "без примечаний");
    EXPECT_FALSE(device->Enabled());
    // Expected even after a failed enabling or a refusing page, so the disabling must not depend
    // on how far the device test got.
    EXPECT_NE(std::ranges::find(*journal, "DoDisable"), journal->end());
    // Qt keeps override cursors on a stack, so null means that each one set was also removed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(CommonSettingsTest, AdditionalActionsRunAndAFailureShowsItsDescription) {
  // Added before MakeWindow, because the window already has the item in its menu when the test
  // looks, without the menu being opened.
  device->AdditionalActions().push_back({"calibrate", "Калибровка"});
  device->actionCode = 1001;
  auto window = MakeWindow();
  const QList<QAction*> actions = window->mAdditionaly()->actions();
  ASSERT_EQ(actions.back()->text(), "Калибровка");
  // The device's own actions follow the standard items, behind a separator.
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  actions.back()->trigger();
  EXPECT_EQ(device->actions, std::vector<std::string>{"calibrate"});
  EXPECT_EQ(errors, std::vector<std::string>{"Действие не выполнено"});
}

TEST_F(CommonSettingsTest, ContextHelpTellsWhatAControlDoes) {
  auto window = MakeWindow();
  window->show();
  window->ShowHelpPopup(window->btnOK());
  EXPECT_EQ(window->LastHelpPopupText(), "Сохранить настройки и закрыть окно");
  window->ShowHelpPopup(window->btnCancel());
  EXPECT_EQ(window->LastHelpPopupText(), "Закрыть окно без сохранения настроек");
  window->ShowHelpPopup(window->btnAdditional());
  EXPECT_EQ(window->LastHelpPopupText(), ui::TfrmCommonSettings::GetHelpByID(1000));
  EXPECT_TRUE(window->LastHelpPopupText().starts_with("Дополнительные функции: \r\n"));
  // F1 on the focused edit of a page shows the edit's hint.
  QLineEdit* edit = PageOf(*window)->edtNote;
  ASSERT_NE(window->HelpPopup(), nullptr);
  // The popup left by the button help is closed first, so the one found after F1 is the one that
  // F1 brought up.
  window->HelpPopup()->close();
  // Keyboard focus takes hold only in an active window, so the window is activated before the edit
  // gets the focus.
  QApplication::setActiveWindow(window.get());
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(window->LastHelpPopupText(), "Примечание к устройству");
  ui::THelpPopup* popup = window->HelpPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->Text(), "Примечание к устройству");
  popup->close();
  EXPECT_EQ(ui::TfrmCommonSettings::GetHelpByID(7), "");
}

TEST_F(CommonSettingsTest, NotifyPagesReachesEveryPage) {
  // Two pages of the same class make three tabs together with the information tab.
  device->pages = {ui::PageClass<NotePage>(), ui::PageClass<NotePage>()};
  auto window = MakeWindow();
  ASSERT_EQ(window->pcPages()->count(), 3);
  // The sender is not left out: page 0 notifies, and both pages, itself included, note
  // "changed=1".
  window->Pages()[0]->NotifyOwner("changed", "1");
  EXPECT_EQ(PageOf(*window)->notes, std::vector<std::string>{"changed=1"});
  EXPECT_EQ(dynamic_cast<NotePage*>(window->Pages()[1])->notes, std::vector<std::string>{"changed=1"});
}

TEST_F(CommonSettingsTest, EnableDeviceTriesThePageValuesAndDisableDevicePutsThemBack) {
  auto window = MakeWindow();
  NotePage* page = PageOf(*window);
  page->edtNote->setText("проба");
  std::string description;
  // Lets a page try its unsaved values: they are written to the device and the device is enabled,
  // while the window stays open.
  EXPECT_EQ(page->EnableDevice(description), 0);
  EXPECT_EQ(Note(), "проба");
  EXPECT_TRUE(device->Enabled());
  // The counterpart of EnableDevice: it switches the device off and also brings back the settings
  // from before the trial.
  page->DisableDevice();
  EXPECT_EQ(Note(), "без примечаний");
  EXPECT_FALSE(device->Enabled());
  NotePage::refuse = true;
  // A refusing page gives 1020. DisableDevice is still called afterwards, and the cursor check
  // shows that the pair stays balanced on this path too.
  EXPECT_EQ(page->EnableDevice(description), 1020);
  page->DisableDevice();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The host's "ShowSettingsDlg" opens the real window, modal, with the host's window disabled
// meanwhile and active again afterwards.
TEST_F(CommonSettingsTest, ShowSettingsDlgShowsTheRealWindowModally) {
  // Takes out what the fixture had installed, so that InstallSettingsUi provides the real window.
  // The old values are kept because they are put back at the end of the test.
  const auto oldSystem = InstallWindowSystem(nullptr);
  const auto oldFactory = InstallSettingsWindowFactory(nullptr);
  ui::InstallSettingsUi();
  QWidget host;
  host.setWindowTitle("host");
  host.show();
  // Starts as true, so the first pass fails if the handler did not run.
  bool hostEnabledMeanwhile = true;
  // Cancel comes first, then OK. The added text stands only once in the final note, which shows
  // that the cancelled pass left nothing behind.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QApplication::setActiveWindow(&host);  // the offscreen platform activates nothing by itself
    // Set before the call, because ShowSettingsDlg blocks until this handler has pressed a button.
    WhenModal([&](QWidget* modal) {
      auto* window = dynamic_cast<ui::TfrmCommonSettings*>(modal);
      ASSERT_NE(window, nullptr);
      hostEnabledMeanwhile = host.isEnabled();
      EXPECT_TRUE(window->isModal());
      TypeText(PageOf(*window)->edtNote, QStringLiteral(" и ещё"));
      QTest::mouseClick(ok ? window->btnOK() : window->btnCancel(), Qt::LeftButton);
    });
    Variant out;
    const CallOutcome outcome = Call(*device, "ShowSettingsDlg", {Variant(), Variant::ByRef(out), Variant(int32_t{0})});
    EXPECT_EQ(outcome.result.ToBool(), ok);
    EXPECT_FALSE(hostEnabledMeanwhile);
    EXPECT_TRUE(host.isEnabled());
  }
  EXPECT_EQ(Note(), "без примечаний и ещё");
  EXPECT_TRUE(device->FocusWindows().empty());
  InstallSettingsWindowFactory(oldFactory);
  InstallWindowSystem(oldSystem);
}

TEST_F(CommonSettingsTest, HelpRendersTheManualAndLeavesNoFolder) {
  // Sends temporary files to the test's own folder, so the place where the manual was written can
  // be recognised below.
  ScopedEnvironment tmp("TMPDIR", temp_.path().string());
  std::string html;
  std::filesystem::path folder;
  // Reads the file during the call, because its folder is gone by the time trigger returns. The
  // path is kept to check that removal.
  ui::UiServices().ShowDocument = [&](const std::string& file, const std::string& caption) {
    EXPECT_EQ(caption, "Справка");
    folder = std::filesystem::path(file).parent_path();
    html = ReadFile(file);
  };
  auto window = MakeWindow();
  window->miHelp()->trigger();
  EXPECT_TRUE(errors.empty());
  // The three bytes are the UTF-8 byte order mark, which tells a viewer how the Cyrillic text is
  // encoded.
  EXPECT_TRUE(html.starts_with("\xEF\xBB\xBF<h1"));
  EXPECT_NE(html.find("Драйвер"), std::string::npos);
  EXPECT_EQ(folder.parent_path(), std::filesystem::path(temp_.path()));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace halcyra::test
