/*
 * Drives the settings list window by keys, clicks and direct calls, and checks both the cells it
 * shows and the values that reach the device. The fixture opens the window over the device; a test
 * then picks a row, opens the editor over its value cell, types, and ends the edit with Enter, Esc
 * or a click on another row. The way an edit ends decides whether the value is written, and much
 * of the code is about that. Tests address settings by row number, so they depend on the order in
 * which the device lists them.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "driver/device/base_device.h"
#include "driver/ui/settings_list.h"
#include "tests/ui/ui_fixture.h"

namespace halcyra::test {
namespace {

using namespace automation;

// Rows: 0 DefaultTimeOut, 1 EventLogEnabled, 2 DebugLogEnabled, 3 Note, 4 Count.
class SettingsListTest : public UiFixture {
 protected:
  // The window is really shown, because a child of a hidden window never counts as visible and the
  // checks on the editors would mean nothing. The focus goes to the table, where the keys that
  // open an edit are sent.
  SettingsListTest() {
    list.show();
    list.activateWindow();
    list.lvSettings()->setFocus();
  }
  QString Cell(int row, int column) { return list.lvSettings()->item(row, column)->text(); }
  void Select(int row) { list.lvSettings()->setCurrentCell(row, 0); }
  // Item rectangles are in the viewport's coordinates and the viewport receives the mouse, so the
  // click goes there and not to the table. Use this where the click itself matters; Select moves
  // the current row without any mouse event.
  void ClickRow(int row) {
    QTableWidget* table = list.lvSettings();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
  }

  // Built on the device of the base class, which exists before the members of this one.
  ui::TfrmSettingsList list{*device};
};

TEST_F(SettingsListTest, ShowsEverySettingWithValueAndDefault) {
  EXPECT_EQ(list.windowTitle(), "Список настроек");
  QTableWidget* table = list.lvSettings();
  ASSERT_EQ(table->rowCount(), 5);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Наименование");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Значение");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "По-умолчанию");
  EXPECT_EQ(table->columnWidth(0), 190);
  EXPECT_EQ(Cell(0, 0), "Таймаут по умолчанию");
  EXPECT_EQ(Cell(0, 1), "120");
  EXPECT_EQ(Cell(1, 2), "False");
  EXPECT_EQ(Cell(3, 1), "без примечаний");
  EXPECT_EQ(list.btnDefault()->toolTip(), "Установить все значения по-умолчанию");
  ClickRow(3);
  EXPECT_EQ(list.stStatus()->text(), "Примечание к устройству");
  EXPECT_FALSE(list.edEdit()->isVisible());
  EXPECT_FALSE(list.cbEdit()->isVisible());
}

TEST_F(SettingsListTest, BooleanSettingsOfferOnlyFalseAndTrue) {
  Select(2);
  QTest::keyClick(list.lvSettings(), Qt::Key_F2);
  ASSERT_TRUE(list.cbEdit()->isVisible());
  EXPECT_EQ(list.EditControl(), list.cbEdit());
  ASSERT_EQ(list.cbEdit()->count(), 2);
  EXPECT_EQ(list.cbEdit()->itemText(0), "False");
  EXPECT_EQ(list.cbEdit()->itemText(1), "True");
  EXPECT_EQ(list.cbEdit()->currentText(), "False");
  // Placed over the value cell of the row.
  QTableWidget* table = list.lvSettings();
  // The editor is a separate widget laid over the cell, so its geometry is worked out from the
  // table: with a first column of 190 it starts at 193.
  EXPECT_EQ(list.cbEdit()->x(), table->columnWidth(0) + 3);
  EXPECT_EQ(list.cbEdit()->width(), table->columnWidth(1));
  EXPECT_EQ(list.cbEdit()->height(), table->rowHeight(2) + 7);
  list.cbEdit()->setCurrentIndex(1);
  // Return ends the edit: the combo box hides, the choice reaches the device and the cell is
  // refreshed.
  QTest::keyClick(list.cbEdit(), Qt::Key_Return);
  EXPECT_FALSE(list.cbEdit()->isVisible());
  EXPECT_TRUE(device->GetSettingValueBool("DebugLogEnabled"));
  EXPECT_EQ(Cell(2, 1), "True");
  EXPECT_TRUE(list.isVisible());  // Enter ended the edit, it did not close the window
}

TEST_F(SettingsListTest, TypedValuesConvertByTheSettingType) {
  struct Case {
    int row;
    const char* typed;
    QString shown;
  };
  // The cases run in order on one window. Row 0 is edited twice, first to 0 and then to 45, which
  // is why the device holds 45 at the end.
  const Case cases[] = {
      {0, "abc", "0"},  // a number that is not one is 0
      {0, "45", "45"},
      {3, "Касса 1", "Касса 1"},  // text as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Select(c.row);
    QTest::keyClick(list.lvSettings(), Qt::Key_Return);
    ASSERT_TRUE(list.edEdit()->isVisible());
    // Makes the typed text replace what the editor holds instead of being added to it.
    list.edEdit()->selectAll();
    TypeText(list.edEdit(), QString::fromUtf8(c.typed));
    QTest::keyClick(list.edEdit(), Qt::Key_Return);
    EXPECT_FALSE(list.edEdit()->isVisible());
    EXPECT_EQ(Cell(c.row, 1), c.shown);
  }
  EXPECT_EQ(device->GetSettingValueInt("DefaultTimeOut"), 45);
  EXPECT_EQ(device->GetSettingValueStr("Note"), "Касса 1");
}

TEST_F(SettingsListTest, EscDiscardsTheTypedValueAndLeavesTheWindowOpen) {
  Select(4);
  QTest::keyClick(list.lvSettings(), Qt::Key_F2);
  ASSERT_TRUE(list.edEdit()->isVisible());
  list.edEdit()->selectAll();
  QTest::keyClicks(list.edEdit(), "77");
  // Sent to the editor, where Esc drops the 77, so Count is still 3. The same key sent to the
  // table has the opposite effect, as a later test shows.
  QTest::keyClick(list.edEdit(), Qt::Key_Escape);
  EXPECT_FALSE(list.edEdit()->isVisible());
  EXPECT_TRUE(list.isVisible());
  EXPECT_EQ(device->GetSettingValueInt("Count"), 3);
}

TEST_F(SettingsListTest, ClickingAnotherRowKeepsTheTypedValue) {
  Select(4);
  list.miEdit()->trigger();
  list.edEdit()->selectAll();
  QTest::keyClicks(list.edEdit(), "12");
  // Leaving the row ends the edit as Enter does: 12 is written first, and the status line then
  // describes row 1.
  ClickRow(1);
  EXPECT_FALSE(list.edEdit()->isVisible());
  EXPECT_EQ(device->GetSettingValueInt("Count"), 12);
  EXPECT_EQ(list.stStatus()->text(), "Если равно True, ведется журнал критических событий и ошибок");
}

TEST_F(SettingsListTest, EscInTheListKeepsAnOpenEdit) {
  Select(4);
  list.BeginEdit();
  list.edEdit()->selectAll();
  QTest::keyClicks(list.edEdit(), "6");
  // Goes to the table while the editor is open: the 6 is kept, and the key does not close the
  // window either.
  QTest::keyClick(list.lvSettings(), Qt::Key_Escape);
  EXPECT_EQ(device->GetSettingValueInt("Count"), 6);
  EXPECT_TRUE(list.isVisible());
}

TEST_F(SettingsListTest, DefaultsOfOneRowAndOfAll) {
  device->SetSettingValue("Count", Variant(int32_t{9}));
  device->SetSettingValue("Note", Variant("x"));
  device->SetSettingValue("DefaultTimeOut", Variant(int32_t{5}));
  // The device was changed directly, so a second window is built after the changes and fills its
  // cells from the new values.
  ui::TfrmSettingsList fresh(*device);
  fresh.lvSettings()->setCurrentCell(4, 0);
  // Resets the current row only: Count goes from 9 back to 3 while Note keeps its x. The button
  // below then resets the rest.
  fresh.miDefault()->trigger();
  EXPECT_EQ(device->GetSettingValueInt("Count"), 3);
  EXPECT_EQ(fresh.lvSettings()->item(4, 1)->text(), "3");
  EXPECT_EQ(device->GetSettingValueStr("Note"), "x");
  QTest::mouseClick(fresh.btnDefault(), Qt::LeftButton);
  // Compares the value column with the default column row by row, so a setting added to the device
  // is covered without a change here.
  for (int row = 0; row < fresh.lvSettings()->rowCount(); ++row) {
    EXPECT_EQ(fresh.lvSettings()->item(row, 1)->text(), fresh.lvSettings()->item(row, 2)->text());
  }
  EXPECT_EQ(device->GetSettingValueStr("Note"), "без примечаний");
}

TEST_F(SettingsListTest, NothingIsEditedWithoutASelectedRow) {
  // Leaves the table without a current cell, so BeginEdit has no row to work on and must not open
  // an editor.
  list.lvSettings()->setCurrentCell(-1, -1);
  list.BeginEdit();
  EXPECT_FALSE(list.Editing());
  list.EndEdit(false);  // nothing open: nothing happens
}

}  // namespace
}  // namespace halcyra::test
