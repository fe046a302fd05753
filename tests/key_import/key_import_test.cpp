// The checked key import: keys that would not open replace nothing, copies the driver would
// refuse are reported, and the check never ends the library for another user of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "driver/gateway_driver/key_import.h"
#include "driver/signing/crypt_library.h"
#include "driver/signing/crypt_users.h"
#include "platform/text/ansi_text.h"
#include "tests/support/file_mode.h"
#include "tests/gateway/gateway_keys.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;

// VESK_LIBRARY names the library file itself, while the check wants the folder that holds it, so
// the file name is cut off.
std::string LibraryFolder() { return fs::path(VESK_LIBRARY).parent_path().string(); }

// Gives each test a temporary tree: a source folder with usable key files and a data folder whose
// two files hold marker texts. A refused import must leave those markers in place, which
// Untouched() reads back. The members at the end are public because the lambdas in the case tables
// take the fixture from outside and need its paths.
class CheckedKeyImportTest : public ::testing::Test {
 protected:
  // The paths are ready here because the default initialisers of the members below run before this
  // body.
  CheckedKeyImportTest() {
    fs::create_directories(source);
    fs::create_directories(data);
    ::chmod(data.c_str(), 0700);
    WriteKeyFiles(source.string() + "/");
    WriteFileText(data / "secret.key", "old secret");
    WriteFileText(data / "pubkeys.key", "old public");
  }

  // The passphrase goes in as 8-bit ANSI bytes, not as the UTF-8 of the test's literals. An empty
  // passphrase or a serial of 0 is a valid setting, used by the cases below.
  TKeyCheckSettings Check(const char* passphrase, uint32_t serial) const {
    TKeyCheckSettings check;
    check.Passphrase.Assign(ToAnsi(passphrase).bytes());
    check.GatewayKeySerial = serial;
    check.LibraryFolder = LibraryFolder();
    return check;
  }
  TKeyImportResult Import(const TKeyCheckSettings& check) const {
    return ImportCheckedKeyFiles(source.string(), data.string(), check);
  }
  // Compares with the texts written by the constructor, so it tells something only as long as no
  // import has succeeded in the same test.
  bool Untouched() const {
    return FileText(data / "secret.key") == "old secret" && FileText(data / "pubkeys.key") == "old public";
  }

 public:
  // Must stay the first member: root, source and data are initialised from it in declaration
  // order, and it is destroyed after them.
  TempFolder temp;
  ScopedEnvironment root{"HALCYRA_DATA_ROOT", temp.path().string()};
  fs::path source = temp.path() / "keys";
  fs::path data = temp.path() / "st_halcyra";
};

TEST_F(CheckedKeyImportTest, CopiesKeysThatOpenAndSaysWhichAndWhere) {
  struct Case {
    const char* name;
    const char* passphrase;
    uint32_t serial;
    const char* secretLine;
  };
  // Serial 0 asks for no particular gateway key, yet the report must still name the one found, №
  // 2002. Without a passphrase the secret key cannot be opened, so its line has neither number nor
  // name.
  const Case cases[] = {
      {"the passphrase opens the point's key", kPassphrase, kGatewaySerial, "закрытый ключ точки № 1001 («Point»)"},
      {"no passphrase leaves it unchecked", "", 0, "закрытый ключ точки, пароль не проверен"},
  };
  // Both cases share one fixture, so the second import writes over the files the first one left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TKeyImportResult result = Import(Check(c.passphrase, c.serial));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Report, std::string(c.secretLine) + " → " + (data / "secret.key").string() +
                                 "\nоткрытый ключ шлюза № 2002 («Gateway») → " + (data / "pubkeys.key").string() +
                                 "\n");
    EXPECT_EQ(FileText(data / "secret.key"), FileText(source / "secret.key"));
    EXPECT_EQ(FileText(data / "pubkeys.key"), FileText(source / "pubkeys.key"));
    // The copy must be readable and writable by its owner alone.
    EXPECT_EQ(FileMode(data / "secret.key"), 0600u);
  }
}

TEST_F(CheckedKeyImportTest, KeysThatDoNotOpenReplaceNothing) {
  struct Case {
    const char* name;
    std::function<void(CheckedKeyImportTest&)> prepare;
    const char* passphrase;
    uint32_t serial;
    std::function<std::string(const CheckedKeyImportTest&)> error;
    // Points the check at the temporary folder, which holds no libvesk.so.
    bool withoutLibrary = false;
  };
  // Returns a function instead of a path, because the source folder is known only once a fixture
  // object exists.
  const auto in = [](const char* file) {
    return [file](const CheckedKeyImportTest& t) { return (t.source / file).string(); };
  };
  const Case cases[] = {
      {"a wrong passphrase", [](auto&) {}, "не тот", kGatewaySerial,
       [in](const auto& t) {
         return "Ключ из файла «" + in("secret.key")(t) + "» не открывается: Неверная кодовая фраза закрытого ключа";
       }},
      {"no key of the gateway's serial", [](auto&) {}, kPassphrase, 4242,
       [in](const auto& t) {
         return "В файле «" + in("pubkeys.key")(t) + "» нет открытого ключа шлюза с номером 4242";
       }},
      {"the files swapped",
       [](auto& t) {
         // The secret text has to be kept before its file is overwritten, or both files would end
         // up with the public keys.
         const std::string secret = FileText(t.source / "secret.key");
         WriteFileText(t.source / "secret.key", FileText(t.source / "pubkeys.key"));
         WriteFileText(t.source / "pubkeys.key", secret);
       },
       kPassphrase, 0,
       [in](const auto& t) {
         return "Ключ из файла «" + in("secret.key")(t) + "» не открывается: Неверный тип документа";
       }},
      // The copy alone would have replaced the secret key before failing on the second file.
      {"no pubkeys.key", [](auto& t) { fs::remove(t.source / "pubkeys.key"); }, kPassphrase, 0,
       [in](const auto& t) {
         return "Не удалось прочитать файл ключа «" + in("pubkeys.key")(t) + "»: Файл или папка не найдены";
       }},
      {"no signing library", [](auto&) {}, kPassphrase, 0,
       [](const auto& t) {
         // The message names libvesk.dll on this platform too; only the path in brackets ends in
         // libvesk.so.
         return std::string("Библиотека libvesk.dll не обнаружена (") + (t.temp.path() / "libvesk.so").string() + ")";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases swap or delete the source files, so each one starts from a fresh set. The data
    // folder needs no such reset, since every case must leave it as it was.
    WriteKeyFiles(source.string() + "/");
    c.prepare(*this);
    TKeyCheckSettings check = Check(c.passphrase, c.serial);
    if (c.withoutLibrary) check.LibraryFolder = temp.path().string();
    const TKeyImportResult result = Import(check);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, c.error(*this));
    EXPECT_TRUE(Untouched());
  }
}

TEST_F(CheckedKeyImportTest, CopiesTheDriverWouldRefuseAreNoImport) {
  ::chmod(data.c_str(), 0777);
  // With mode 0777 other users can write to the data folder, so good keys and the right passphrase
  // are still not enough. The mode is put back before the assertions, whatever the result.
  const TKeyImportResult result = Import(Check(kPassphrase, kGatewaySerial));
  ::chmod(data.c_str(), 0700);
  EXPECT_FALSE(result.Ok);
  EXPECT_NE(result.Error.find(data.string()), std::string::npos) << result.Error;
  EXPECT_NE(result.Error.find("другим пользователям"), std::string::npos) << result.Error;
}

TEST_F(CheckedKeyImportTest, TheCheckLeavesTheLibraryToItsOtherUsers) {
  // The test plays a switched-on driver object: it loads the library and joins its users before
  // the import, so the check runs as a second user. If the check shut the library down on its way
  // out, opening a key afterwards would fail.
  CryptLibraryHandle library;
  LoadCryptLibrary(library, LibraryFolder());
  std::string text;
  ASSERT_TRUE(JoinCryptUsers(text)) << text;
  ASSERT_TRUE(Import(Check(kPassphrase, kGatewaySerial)).Ok);
  // A switched-on driver object keeps signing: the library's engines are still there.
  const std::string keys = FileText(data / "pubkeys.key");
  CryptKeyHandle key{};
  EXPECT_EQ(
      Vesk().Crypt_OpenPublicKey(CRYPT_ENGINE_SOFTWARE, keys.data(), static_cast<int>(keys.size()), 0, &key, nullptr),
      CRYPT_OK);
  Vesk().Crypt_CloseKey(&key);
  // Balances the JoinCryptUsers call above.
  LeaveCryptUsers();
}

}  // namespace
}  // namespace halcyra::test
