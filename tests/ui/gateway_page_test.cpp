// The gateway settings page: what it reads and writes without widgets, then driven as a user
// does in its settings window.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "driver/gateway/device.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "driver/gateway_driver/key_import.h"
#include "driver/ui/gateway_settings_values.h"
#include "tests/gateway/gateway_keys.h"
#include "tests/ui/gateway_fixture.h"

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;
using automation::Variant;
using GatewayValuesTest = GatewayPageFixture;
using GatewayPageTest = GatewayPageFixture;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so comparing it with expected text fails without a separate existence check.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the file or empties an existing one; the parent folder has to exist. The stream is
// closed on return, so the bytes are there for the next reader. A link at this name is followed,
// not replaced.
void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// ---- without widgets ----

TEST_F(GatewayValuesTest, ThePassphraseIsStoredAsTheDriverReadsIt) {
  // An empty phrase, plain ASCII, and Cyrillic with a numero sign, where the ANSI bytes differ
  // from the UTF-8 that was typed.
  for (const std::string typed : {"", "point pass", "ключ точки №1"}) {
    SCOPED_TRACE(typed);
    ui::TGatewayPageValues values;
    values.SecretKeyPassphrase = typed;
    ui::WriteGatewayPageValues(*driver, values);
    const std::string stored = driver->GetSettingValueStr("SecretKeyPassphrase");
    // Three forms of one phrase are compared: the setting holds the scrambled ANSI bytes,
    // ReadGatewaySettings gives the driver the plain ANSI bytes, and the page gets back the text
    // as typed.
    EXPECT_EQ(stored, Scramble(ToAnsi(typed).bytes(), true));
    TGatewaySettings settings;
    driver->ReadGatewaySettings(settings);
    EXPECT_EQ(settings.SecretKeyPassphrase.view(), ToAnsi(typed).bytes());
    ui::TGatewayPageValues read;
    ui::ReadGatewayPageValues(*driver, read);
    EXPECT_EQ(read.SecretKeyPassphrase, typed);
    // Emptied serial edits are no serial, which the driver reads as 0.
    EXPECT_EQ(settings.SecretKeySerial, 0);
    EXPECT_EQ(settings.OpenKeySerial, 0);
  }
}

// The page holds serials as text while the driver's settings give them as integers, so "310001"
// has to pass through 310001 and come back without change.
TEST_F(GatewayValuesTest, ValuesGoToTheirSettingsAndComeBack) {
  ui::TGatewayPageValues values;
  values.AccessPointCode = "7701";
  values.SubDealerCode = "5501";
  values.OperatorCode = "42";
  values.SecretKeySerial = "310001";
  values.OpenKeySerial = "910001";
  values.UseEToken = true;
  ui::WriteGatewayPageValues(*driver, values);
  EXPECT_EQ(driver->GetSettingValueStr("AccessPointCode"), "7701");
  EXPECT_EQ(driver->GetSettingValueStr("SubDealerCode"), "5501");
  EXPECT_EQ(driver->GetSettingValueStr("OperatorCode"), "42");
  EXPECT_EQ(driver->GetSettingValueInt("SecretKeySerial"), 310001);
  EXPECT_EQ(driver->GetSettingValueInt("OpenKeySerial"), 910001);
  EXPECT_TRUE(driver->GetSettingValueBool("UseEToken"));
  // Read into a fresh object, so that a match can only come from the driver and not from what was
  // filled in above.
  ui::TGatewayPageValues read;
  ui::ReadGatewayPageValues(*driver, read);
  EXPECT_EQ(read.AccessPointCode, "7701");
  EXPECT_EQ(read.SecretKeySerial, "310001");
  EXPECT_EQ(read.OpenKeySerial, "910001");
  EXPECT_TRUE(read.UseEToken);
}

// Runs ImportKeyFiles directly, without a window, from a source folder into a data folder that
// already holds an older pair of keys. The old contents let a test tell a replaced file from an
// untouched one.
class KeyImportTest : public GatewayPageFixture {
 protected:
  KeyImportTest() {
    fs::create_directories(source);
    fs::create_directories(data);
    Write(data / "secret.key", "old secret");
    Write(data / "pubkeys.key", "old public");
  }
  // Names in the data folder other than the two key files: leftovers of a copy.
  std::vector<std::string> Leftovers() const {
    // The iterator also reports names that begin with a dot, so a hidden temporary file counts as
    // a leftover. The name "elsewhere" is left out because the link test puts that file there
    // itself.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) {
      const std::string name = entry.path().filename().string();
      if (name != "secret.key" && name != "pubkeys.key" && name != "elsewhere") names.push_back(name);
    }
    return names;
  }

 public:
  // Public because the prepare functions below reach these through a KeyImportTest&, and a test
  // body, being in a derived class, has no access to protected members that way. Both are
  // initialised before the constructor body creates the folders.
  fs::path source = fs::path(data_root_) / "keys";
  fs::path data = fs::path(data_root_) / "st_halcyra";
};

TEST_F(KeyImportTest, CopiesBothFilesWithTheSecretOneForItsOwnerOnly) {
  Write(source / "secret.key", "new secret");
  Write(source / "pubkeys.key", "new public");
  ::umask(0);  // a permissive umask must not widen the copy
  const TKeyImportResult result = ImportKeyFiles(source.string(), data.string());
  ::umask(022);
  // The umask is set again before this line: a failed ASSERT returns at once and would otherwise
  // leave the umask at 0 for the tests that follow.
  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(Read(data / "secret.key"), "new secret");
  EXPECT_EQ(Read(data / "pubkeys.key"), "new public");
  struct stat info {};
  ASSERT_EQ(::stat((data / "secret.key").c_str(), &info), 0);
  // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so one of
  // those being set would fail the comparison too.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat((data / "pubkeys.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);  // the data folder's group, nobody else
  EXPECT_TRUE(Leftovers().empty());
}

// Each case spoils one thing and then checks the result, the exact error text, both files in the
// data folder and the absence of leftovers. The second case shows the order of work: secret.key is
// already replaced when pubkeys.key turns out to be missing, so the new secret stands beside the
// old public key.
TEST_F(KeyImportTest, AFailureStopsAtOnceAndLeavesNoPartialFile) {
  struct Case {
    const char* name;
    std::function<void(KeyImportTest&)> prepare;
    // The text names the file and says why, in Russian: the source read, or the copy written.
    const char* file;
    // Chooses both the wording and the folder in the expected error: true means the read failed in
    // source, false that the write failed in data.
    bool reading;
    const char* reason;
    // Null where the case leaves a folder under this name, so there are no contents to compare.
    const char* secret;  // the data folder's secret.key afterwards
    const char* pub;
  };
  // The FIFO and the link to /dev/zero have to be refused without being read: opening a FIFO that
  // has no writer can block, and /dev/zero has no end. The link's expected reason is the system's
  // text for too many levels of symbolic links, so the link itself is turned down whatever it
  // points to.
  const Case cases[] = {
      {"no secret.key: nothing copied", [](auto& t) { Write(t.source / "pubkeys.key", "new public"); }, "secret.key",
       true, "Файл или папка не найдены", "old secret", "old public"},
      {"no pubkeys.key: the secret copied, then the error",
       [](auto& t) { Write(t.source / "secret.key", "new secret"); }, "pubkeys.key", true, "Файл или папка не найдены",
       "new secret", "old public"},
      {"secret.key is a folder", [](auto& t) { fs::create_directory(t.source / "secret.key"); }, "secret.key", true,
       "Это папка, а не файл", "old secret", "old public"},
      // Neither waited on nor read without end: the settings window stays responsive.
      {"secret.key is a FIFO", [](auto& t) { ::mkfifo((t.source / "secret.key").c_str(), 0600); }, "secret.key", true,
       "Недопустимый аргумент", "old secret", "old public"},
      {"secret.key is endless", [](auto& t) { fs::create_symlink("/dev/zero", t.source / "secret.key"); }, "secret.key",
       true, "Слишком много уровней символических ссылок", "old secret", "old public"},
      {"the target name is taken by a folder",
       [](auto& t) {
         Write(t.source / "secret.key", "new secret");
         // The old key file has to go first, since a folder cannot be created under a name that a
         // file holds.
         fs::remove(t.data / "secret.key");
         fs::create_directory(t.data / "secret.key");
       },
       "secret.key", false, "Это папка, а не файл", nullptr, "old public"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave a folder, a FIFO or a link in the source, so it is built anew for each.
    // Removing a link this way does not touch its target.
    fs::remove_all(source);
    fs::create_directories(source);
    // A folder may stand here after a case, and Write cannot open a folder. In data, pubkeys.key
    // stays a plain file in every case, so overwriting it is enough.
    fs::remove_all(data / "secret.key");
    Write(data / "secret.key", "old secret");
    Write(data / "pubkeys.key", "old public");
    c.prepare(*this);
    const TKeyImportResult result = ImportKeyFiles(source.string(), data.string());
    EXPECT_FALSE(result.Ok);
    // With reading true and file "pubkeys.key" this gives the path under source; the last case,
    // with reading false, gives secret.key under data.
    const std::string file = ((c.reading ? source : data) / c.file).string();
    EXPECT_EQ(result.Error,
              std::string(c.reading ? "Не удалось прочитать файл ключа «" : "Не удалось записать файл ключа «") + file +
                  "»: " + c.reason);
    if (c.secret != nullptr) {
      EXPECT_EQ(Read(data / "secret.key"), c.secret);
    }
    EXPECT_EQ(Read(data / "pubkeys.key"), c.pub);
    EXPECT_TRUE(Leftovers().empty());
  }
}

// Opening the target for writing would follow the link and overwrite the file behind it. The
// import has to put a new file in the link's place, which the three checks at the end show: no
// link any more, the new key under its name, and the other file's bytes as before.
TEST_F(KeyImportTest, ALinkPlantedAtTheTargetIsReplacedNotWrittenThrough) {
  Write(source / "secret.key", "new secret");
  Write(source / "pubkeys.key", "new public");
  Write(data / "elsewhere", "not a key");
  fs::remove(data / "secret.key");
  fs::create_symlink(data / "elsewhere", data / "secret.key");
  ASSERT_TRUE(ImportKeyFiles(source.string(), data.string()).Ok);
  EXPECT_FALSE(fs::is_symlink(data / "secret.key"));
  EXPECT_EQ(Read(data / "secret.key"), "new secret");
  EXPECT_EQ(Read(data / "elsewhere"), "not a key");
}

// ---- the page in its window ----

TEST_F(GatewayPageTest, ShowsItsControlsWithTheirTextsAndTabOrder) {
  auto window = MakeWindow();
  ASSERT_EQ(window->pcPages()->tabText(0), "Параметры");
  ui::TfrmMainSettings& page = PageOf(*window);
  EXPECT_EQ(page.edtAccessPointCode()->toolTip(), "Код точки доступа (AP)");
  EXPECT_EQ(page.edtSubDealerCode()->toolTip(), "Код субдилера (SD)");
  EXPECT_EQ(page.edtOperatorCode()->toolTip(), "Код оператора (OP)");
  EXPECT_EQ(page.edtSecretKeyPassphrase()->toolTip(), "Кодовая фраза (пароль) для закрытого ключа");
  EXPECT_EQ(page.edtSecretKeySerial()->toolTip(), "Серийный номер закрытого ключа");
  EXPECT_EQ(page.edtOpenKeySerial()->toolTip(), "Серийный номер открытого ключа сервера");
  EXPECT_EQ(page.chkUseEToken()->text(), "Использовать USB-ключ eToken");
  EXPECT_EQ(page.btnImportKeys()->text(), "Импортировать ключи");
  EXPECT_EQ(page.btnUpateConfig()->text(), "Инициализировать терминал");
  // The window has not been shown, so isVisible() would be false for every widget in it.
  // isVisibleTo tells whether the bar would appear once the page does.
  EXPECT_FALSE(page.pbProress()->isVisibleTo(&page));
  QStringList labels;
  for (QLabel* label : page.findChildren<QLabel*>()) labels << label->text();
  for (const char* caption : {"Код точки доступа:", "Код субдилера:", "Код оператора:", "Пароль закрытого ключа:",
                              "Номер закрытого ключа:", "Номер открытого ключа:"}) {
    EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
  }
  // Tab goes through the page's controls in this order.
  QStringList order;
  QWidget* widget = page.edtAccessPointCode();
  // Qt's focus chain is a ring that also holds labels and containers, so the inner loop skips
  // whatever takes no focus and the count of nine ends the walk. Nine is the number of names
  // expected below.
  for (int i = 0; i < 9 && widget != nullptr; ++i, widget = widget->nextInFocusChain()) {
    while (widget != nullptr && widget->focusPolicy() == Qt::NoFocus) widget = widget->nextInFocusChain();
    if (widget != nullptr) order << widget->objectName();
  }
  // The public key's serial comes before the secret key's in this order.
  EXPECT_EQ(order,
            (QStringList{"edtAccessPointCode", "edtSubDealerCode", "edtOperatorCode", "edtSecretKeyPassphrase",
                         "edtOpenKeySerial", "edtSecretKeySerial", "btnImportKeys", "btnUpateConfig", "chkUseEToken"}));
}

TEST_F(GatewayPageTest, TheTokenCheckBoxSwitchesTheImportAndThePassphraseLabel) {
  auto window = MakeWindow();
  window->show();
  ui::TfrmMainSettings& page = PageOf(*window);
  EXPECT_TRUE(page.btnImportKeys()->isEnabled());
  // The three clicks turn the box on, off and on again, so it is checked when OK is pressed.
  QTest::mouseClick(page.chkUseEToken(), Qt::LeftButton);
  EXPECT_FALSE(page.btnImportKeys()->isEnabled());
  EXPECT_EQ(page.lblSecretKeyPassphrase()->text(), "PIN-код eToken:");
  EXPECT_FALSE(driver->GetSettingValueBool("UseEToken"));  // only OK saves
  QTest::mouseClick(page.chkUseEToken(), Qt::LeftButton);
  EXPECT_TRUE(page.btnImportKeys()->isEnabled());
  EXPECT_EQ(page.lblSecretKeyPassphrase()->text(), "Пароль закрытого ключа:");
  QTest::mouseClick(page.chkUseEToken(), Qt::LeftButton);
  QTest::mouseClick(window->btnOK(), Qt::LeftButton);
  EXPECT_TRUE(driver->GetSettingValueBool("UseEToken"));

  // A stored token setting is shown the same way when the window opens.
  auto again = MakeWindow();
  // This window is never shown: the stored setting has to reach the controls while the window is
  // being made.
  EXPECT_TRUE(PageOf(*again).chkUseEToken()->isChecked());
  EXPECT_FALSE(PageOf(*again).btnImportKeys()->isEnabled());
  EXPECT_EQ(PageOf(*again).lblSecretKeyPassphrase()->text(), "PIN-код eToken:");
}

TEST_F(GatewayPageTest, ThePassphraseIsShownMaskedAndSavedScrambled) {
  // Stored before the window is made, because the page takes its values from the driver at that
  // point.
  const std::string stored = Scramble(ToAnsi("ключ точки").bytes(), true);
  driver->SetSettingValue("SecretKeyPassphrase", Variant(stored));
  {
    auto window = MakeWindow();
    window->show();
    QLineEdit* edit = PageOf(*window).edtSecretKeyPassphrase();
    EXPECT_EQ(edit->text(), "ключ точки");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // displayText is what appears on the screen, while text() still returns the real phrase.
    EXPECT_FALSE(edit->displayText().contains(QStringLiteral("ключ")));
    QTest::mouseClick(window->btnOK(), Qt::LeftButton);
    EXPECT_EQ(driver->GetSettingValueStr("SecretKeyPassphrase"), stored);  // unchanged: the same text
  }
  auto window = MakeWindow();
  window->show();
  Retype(PageOf(*window).edtSecretKeyPassphrase(), QStringLiteral("новый пароль"));
  // Return pressed in the edit has to act as OK does, which the saved setting shows.
  QTest::keyClick(PageOf(*window).edtSecretKeyPassphrase(), Qt::Key_Return);
  EXPECT_EQ(driver->GetSettingValueStr("SecretKeyPassphrase"), Scramble(ToAnsi("новый пароль").bytes(), true));
}

TEST_F(GatewayPageTest, KeySerialEditsTakeDigitsOnly) {
  auto window = MakeWindow();
  window->show();
  ui::TfrmMainSettings& page = PageOf(*window);
  for (QLineEdit* edit : {page.edtSecretKeySerial(), page.edtOpenKeySerial()}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    // Letters, the hyphen and the space are refused one by one while the digits stay: 3, 1, 0, 0,
    // 0, 1 make 310001.
    Retype(edit, QStringLiteral("31a0-0б 01"));
    EXPECT_EQ(edit->text(), "310001");
  }
  QTest::mouseClick(window->btnOK(), Qt::LeftButton);
  EXPECT_EQ(driver->GetSettingValueInt("SecretKeySerial"), 310001);
  EXPECT_EQ(driver->GetSettingValueInt("OpenKeySerial"), 310001);
}

TEST_F(GatewayPageTest, TypedValuesReachTheDeviceOnlyWithOk) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Both rounds share one driver, so each starts from the defaults.
    driver->SetAllSettingsDefault();
    // Taken before the window opens, so a setting changed merely by opening it would show up as
    // well as one changed by typing or by Cancel.
    const SettingsSnapshot before = Snapshot();
    auto window = MakeWindow();
    window->show();
    ui::TfrmMainSettings& page = PageOf(*window);
    Retype(page.edtAccessPointCode(), "7701");
    Retype(page.edtSubDealerCode(), "5501");
    Retype(page.edtOperatorCode(), "42");
    QTest::mouseClick(ok ? window->btnOK() : window->btnCancel(), Qt::LeftButton);
    if (!ok) {
      EXPECT_EQ(Snapshot(), before);
      continue;
    }
    EXPECT_EQ(driver->GetSettingValueStr("AccessPointCode"), "7701");
    EXPECT_EQ(driver->GetSettingValueStr("SubDealerCode"), "5501");
    EXPECT_EQ(driver->GetSettingValueStr("OperatorCode"), "42");
  }
}

// The steps build on each other: each import uses the folders, the typed passphrase and the copied
// keys left by the step before. Comparing the whole list of messages also proves that no
// additional box was shown.
TEST_F(GatewayPageTest, ImportsKeysFromTheChosenFolder) {
  const fs::path keys = fs::path(data_root_) / "keys";
  const fs::path data = TDevice::DataFolder();
  fs::create_directories(keys);
  auto window = MakeWindow();
  window->show();
  ui::TfrmMainSettings& page = PageOf(*window);

  // Cancelled: nothing happens.
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  // chosenFolder is still empty here, which the page takes as a cancelled choice.
  EXPECT_EQ(folderTitles, std::vector<std::string>{"Выберите каталог с файлами ключей"});
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(fs::exists(data / "secret.key"));

  // A folder without the key files.
  chosenFolder = keys.string();
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<std::string>{"Не удалось прочитать файл ключа «" + (keys / "secret.key").string() +
                                             "»: Файл или папка не найдены"});
  EXPECT_FALSE(fs::exists(data / "secret.key"));

  // Keys that open: copied, and the window says which went where. The page's passphrase is
  // still empty, so the secret key's is not checked.
  errors.clear();
  WriteKeyFiles(keys.string() + "/");
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(informations,
            std::vector<std::string>{"Ключи импортированы:\nзакрытый ключ точки, пароль не проверен → " +
                                     (data / "secret.key").string() + "\nоткрытый ключ шлюза № 2002 («Gateway») → " +
                                     (data / "pubkeys.key").string() + "\n"});
  // Kept for the last step, which has to find these same bytes after a failed import.
  const std::string imported = Read(data / "secret.key");
  EXPECT_EQ(imported, Read(keys / "secret.key"));
  EXPECT_EQ(Read(data / "pubkeys.key"), Read(keys / "pubkeys.key"));

  // The passphrase typed on the page is the one checked.
  Retype(page.edtSecretKeyPassphrase(), QStringLiteral("не тот"));
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<std::string>{"Ключ из файла «" + (keys / "secret.key").string() +
                                             "» не открывается: Неверная кодовая фраза закрытого ключа"});

  // A second file that cannot be read: nothing is replaced, not even the first.
  errors.clear();
  // These bytes are no key, yet the error expected below is about pubkeys.key: both files are read
  // before the secret key is opened. Unlike a direct ImportKeyFiles call, which replaces
  // secret.key before it meets a bad pubkeys.key, the page leaves the earlier pair alone.
  Write(keys / "secret.key", "secret 2");
  fs::remove(keys / "pubkeys.key");
  fs::create_directory(keys / "pubkeys.key");
  QTest::mouseClick(page.btnImportKeys(), Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<std::string>{"Не удалось прочитать файл ключа «" + (keys / "pubkeys.key").string() +
                                             "»: Это папка, а не файл"});
  EXPECT_EQ(Read(data / "secret.key"), imported);
}

}  // namespace
}  // namespace halcyra::test
