#include "driver/ui/gateway_settings_values.h"

#include <string.h>

#include <cerrno>

#include "driver/device/base_device.h"
#include "driver/gateway/device.h"
#include "driver/support/path_error_text.h"
#include "driver/support/secure_wipe.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/driver_setting_ids.h"
#include "driver/gateway_driver/simple_crypt.h"
#include "platform/files/capped_read.h"
#include "platform/files/file_write.h"

namespace halcyra::ui {
namespace {

void Wipe(std::string& text) {
  SecureWipe(text.data(), text.size());
  text.clear();
}

// The secret key is the point's identity: its copy is for the importing account only. The
// public keys are no secret, but only the accounts sharing the data folder need them.
constexpr unsigned kSecretKeyMode = files::kPrivateFileMode;
constexpr unsigned kPublicKeysMode = files::kSharedFileMode;
// Key files are a few kilobytes; a source far larger is no key file (or /dev/zero).
constexpr size_t kMaxKeyFileSize = size_t{1} << 20;

int StatusError(const files::Status& status) {
  if (status.error != 0) return status.error;
  return status.problem == files::Problem::TooLarge ? EFBIG : EINVAL;
}

// Empty, or the text of the failed step. The target keeps its earlier content on failure.
std::string CopyKeyFile(const std::string& source, const std::string& target, unsigned mode) {
  std::string bytes;
  const files::Status read = files::ReadFileCapped(source, kMaxKeyFileSize, bytes);
  const files::Status written = read ? files::ReplaceFile(target, bytes, mode, true).status : read;
  SecureWipe(bytes.data(), bytes.size());
  if (!read) return PathErrorText("Не удалось прочитать файл ключа", source, StatusError(read));
  if (!written) return PathErrorText("Не удалось записать файл ключа", target, StatusError(written));
  return {};
}

}  // namespace

TGatewayPageValues::~TGatewayPageValues() { Wipe(SecretKeyPassphrase); }

std::string ScramblePassphrase(const std::string& Utf8) {
  AnsiText ansi = ToAnsi(Utf8);
  std::string bytes = ansi.bytes();
  std::string scrambled = Scramble(bytes, true);
  Wipe(bytes);
  SecureWipe(const_cast<char*>(ansi.bytes().data()), ansi.size());
  return scrambled;
}

std::string UnscramblePassphrase(std::string_view Stored) {
  // The edit control takes text: the one plain copy is the page's, wiped with the page.
  return FromAnsiBytes(Unscramble(Stored, true).view());
}

void ReadGatewayPageValues(const TBaseDevice& Device, TGatewayPageValues& Values) {
  Values.AccessPointCode = Device.GetSettingValueStr(kSettingAccessPointCode);
  Values.SubDealerCode = Device.GetSettingValueStr(kSettingSubDealerCode);
  Values.OperatorCode = Device.GetSettingValueStr(kSettingOperatorCode);
  const SecretBytes stored = Device.GetSettingSecret(kSettingSecretKeyPassphrase);
  Wipe(Values.SecretKeyPassphrase);
  Values.SecretKeyPassphrase = UnscramblePassphrase(stored.view());
  Values.SecretKeySerial = Device.GetSettingValueStr(kSettingSecretKeySerial);
  Values.OpenKeySerial = Device.GetSettingValueStr(kSettingOpenKeySerial);
  Values.UseEToken = Device.GetSettingValueBool(kSettingUseEToken);
}

void WriteGatewayPageValues(TBaseDevice& Device, const TGatewayPageValues& Values) {
  using automation::Variant;
  Device.SetSettingValue(kSettingAccessPointCode, Variant(Values.AccessPointCode));
  Device.SetSettingValue(kSettingSubDealerCode, Variant(Values.SubDealerCode));
  Device.SetSettingValue(kSettingOperatorCode, Variant(Values.OperatorCode));
  std::string scrambled = ScramblePassphrase(Values.SecretKeyPassphrase);
  Device.SetSettingText(kSettingSecretKeyPassphrase, scrambled);
  Wipe(scrambled);
  // The device reads the serials as numbers: an emptied edit means no serial, 0.
  const auto serial = [](const std::string& text) { return Variant(text.empty() ? std::string("0") : text); };
  Device.SetSettingValue(kSettingSecretKeySerial, serial(Values.SecretKeySerial));
  Device.SetSettingValue(kSettingOpenKeySerial, serial(Values.OpenKeySerial));
  Device.SetSettingValue(kSettingUseEToken, Variant(Values.UseEToken));
}

TKeyImportResult ImportKeyFiles(const std::string& SourceFolder, const std::string& DataFolder) {
  std::string source = SourceFolder;
  if (!source.empty() && source.back() != '/') source += '/';
  std::string target = DataFolder;
  if (!target.empty() && target.back() != '/') target += '/';
  const struct {
    const char* name;
    unsigned mode;
  } keyFiles[] = {{kSecretKeyFileName, kSecretKeyMode}, {kPublicKeysFileName, kPublicKeysMode}};
  for (const auto& file : keyFiles) {
    if (std::string error = CopyKeyFile(source + file.name, target + file.name, file.mode); !error.empty()) {
      return {false, error};
    }
  }
  return {};
}

}  // namespace halcyra::ui
