/*
 * Carries out one key import from start to finish: it checks the source folder, obtains the
 * passphrase, hands both to the driver's import code and, on request, gives the copies to another
 * account. Once the import begins, a thrown exception, a refused import and a failed change of
 * owner all end up in the same result, which is reported in one place. The change of owner comes
 * last because it works on the files the import has put in the data folder.
 */
#include "tools/eqhost/import_keys.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "driver/gateway_driver/key_import.h"
#include "driver/support/path_error_text.h"
#include "driver/support/secure_wipe.h"
#include "platform/text/ansi_text.h"
#include "tools/eqhost/key_owner.h"
#include "tools/eqhost/module_location.h"
#include "tools/eqhost/passphrase_input.h"

namespace eqhost {
namespace {

namespace fs = std::filesystem;

// The passphrase as the driver hands it to the library: 8-bit.
bool ReadPassphraseBytes(const ImportKeysRequest& request, halcyra::SecretBytes& out, std::string& error) {
  std::string typed;
  // A named variable wins over the terminal. Only an unset variable is an error: one set to empty
  // text gives an empty passphrase, as does running with neither a variable nor a terminal.
  if (!request.passphraseVariable.empty()) {
    const char* value = std::getenv(request.passphraseVariable.c_str());
    if (value == nullptr) {
      error = "Переменная окружения " + request.passphraseVariable + " с паролем закрытого ключа не задана";
      return false;
    }
    typed = value;
  } else if (::isatty(STDIN_FILENO)) {
    typed = ReadPassphrase("Пароль закрытого ключа (пустой: не проверять): ");
  }
  halcyra::AnsiText ansi = halcyra::ToAnsi(typed);
  out.Assign(ansi.bytes());
  // The typed text is no longer needed once its 8-bit form is in `out`, so it is overwritten
  // before the string is released.
  halcyra::WipeString(typed);
  return true;
}

}  // namespace

int ImportKeys(const ImportKeysRequest& request, std::ostream& out, std::ostream& err) {
  std::error_code status;
  // When the path exists but is something other than a folder, `status` can be clear; ENOTDIR then
  // supplies the reason for the message.
  if (!fs::is_directory(request.folder, status)) {
    err << "eqhost: "
        << halcyra::PathErrorText("Нет папки с ключами", request.folder, status ? status.value() : ENOTDIR)
        << std::endl;
    return 1;
  }
  halcyra::TKeyCheckSettings check;
  check.GatewayKeySerial = request.gatewayKeySerial;
  std::string error;
  if (!ReadPassphraseBytes(request, check.Passphrase, error)) {
    err << "eqhost: " << error << std::endl;
    return 1;
  }
  // Tested before the import, so a request that cannot be completed is refused while the data
  // folder is still untouched.
  if (!request.owner.empty() && ::geteuid() != 0) {
    err << "eqhost: владельца файлов ключей (--owner) может сменить только root" << std::endl;
    return 1;
  }
  halcyra::TKeyImportResult result;
  std::string dataFolder;
  try {
    // The signing library is looked for beside the driver module: a module /opt/x/driver.so gives
    // the folder /opt/x.
    check.LibraryFolder = fs::path(DriverModulePath(request.driver)).parent_path().string();
    dataFolder = halcyra::KeyDataFolder();
    result = halcyra::ImportCheckedKeyFiles(request.folder, dataFolder, check);
  } catch (const std::exception& failure) {
    // The data folder could not be made, or eqhost's own folder is unknown.
    result = {false, failure.what(), {}};
  }
  if (result.Ok && !request.owner.empty()) {
    if (std::string refusal = GiveKeyFilesTo(request.owner, dataFolder, {"secret.key", "pubkeys.key"});
        !refusal.empty()) {
      // A failed change of owner makes the whole run a failure, even though the import itself had
      // already succeeded.
      result = {false, refusal, {}};
    } else {
      result.Report += "владелец файлов: " + request.owner + "\n";
    }
  }
  if (!result.Ok) {
    err << "eqhost: " << halcyra::KeyImportMessage(result) << std::endl;
    return 1;
  }
  out << halcyra::KeyImportMessage(result) << std::flush;
  // The secret key's copy is its importer's alone: a driver run by another account cannot read it.
  if (::geteuid() == 0 && request.owner.empty()) {
    // This is a notice, not a failure: it goes to the error stream and the exit status stays 0.
    err << "eqhost: закрытый ключ доступен только root; для кассы укажите её учётную запись: --owner USER" << std::endl;
  }
  return 0;
}

}  // namespace eqhost
