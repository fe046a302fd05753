#include "driver/gateway_driver/key_import.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <iterator>

#include "driver/gateway/device.h"
#include "driver/gateway_driver/key_check.h"
#include "driver/support/path_error_text.h"
#include "driver/support/secure_wipe.h"
#include "driver/support/trusted_files.h"
#include "platform/files/capped_read.h"
#include "platform/files/file_write.h"

namespace halcyra {
namespace {

// The secret key is the point's identity: its copy is for the importing account only. The
// public keys are no secret, but only the accounts sharing the data folder need them.
constexpr unsigned kSecretKeyMode = files::kPrivateFileMode;
constexpr unsigned kPublicKeysMode = files::kSharedFileMode;
// Key files are a few kilobytes; a source far larger is no key file (or /dev/zero).
constexpr size_t kMaxKeyFileSize = size_t{1} << 20;

struct KeyFile {
  const char* name;
  unsigned mode;
};
constexpr KeyFile kKeyFiles[] = {{kSecretKeyFileName, kSecretKeyMode}, {kPublicKeysFileName, kPublicKeysMode}};

// A key file's bytes, wiped when they go.
struct KeyBytes {
  std::string bytes;
  KeyBytes() = default;
  KeyBytes(const KeyBytes&) = delete;
  KeyBytes& operator=(const KeyBytes&) = delete;
  ~KeyBytes() { SecureWipe(bytes); }
};

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

int StatusError(const files::Status& status) {
  if (status.error != 0) return status.error;
  return status.problem == files::Problem::TooLarge ? EFBIG : EINVAL;
}

// Empty, or the text of the failure.
std::string ReadKeyFile(const std::string& source, KeyBytes& out) {
  const files::Status read = files::ReadFileCapped(source, kMaxKeyFileSize, out.bytes);
  return read ? std::string() : PathErrorText("Не удалось прочитать файл ключа", source, StatusError(read));
}

// Empty, or the text of the failure. The target keeps its earlier content on failure.
std::string WriteKeyFile(const std::string& target, const KeyBytes& key, unsigned mode) {
  const files::Status written = files::ReplaceFile(target, key.bytes, mode, true).status;
  return written ? std::string() : PathErrorText("Не удалось записать файл ключа", target, StatusError(written));
}

std::string CopiedLine(const std::string& what, const std::string& target) { return what + " → " + target + "\n"; }

std::string KeyText(const char* what, const TOpenedKey& key) {
  std::string text = what;
  if (key.Serial != 0) text += " № " + std::to_string(key.Serial);
  if (!key.Owner.empty()) text += " («" + key.Owner + "»)";
  return text;
}

}  // namespace

std::string KeyImportMessage(const TKeyImportResult& Result) {
  return Result.Ok ? "Ключи импортированы:\n" + Result.Report : Result.Error;
}

std::string KeyDataFolder() {
  try {
    return TDevice::DataFolder();
  } catch (const std::filesystem::filesystem_error& failure) {
    // The library's own text is English and names the folder in its own frame.
    throw std::runtime_error(
        PathErrorText("Не удалось создать папку", failure.path1().string(), failure.code().value()));
  }
}

TKeyImportResult ImportKeyFiles(const std::string& SourceFolder, const std::string& DataFolder) {
  const std::string source = WithSlash(SourceFolder);
  const std::string target = WithSlash(DataFolder);
  TKeyImportResult result;
  for (const KeyFile& file : kKeyFiles) {
    KeyBytes key;
    std::string error = ReadKeyFile(source + file.name, key);
    if (error.empty()) error = WriteKeyFile(target + file.name, key, file.mode);
    if (!error.empty()) return {false, error, {}};
    result.Report += CopiedLine(source + file.name, target + file.name);
  }
  return result;
}

TKeyImportResult ImportCheckedKeyFiles(const std::string& SourceFolder, const std::string& DataFolder,
                                       const TKeyCheckSettings& Check) {
  const std::string source = WithSlash(SourceFolder);
  const std::string target = WithSlash(DataFolder);
  KeyBytes keys[std::size(kKeyFiles)];
  for (size_t i = 0; i < std::size(kKeyFiles); ++i) {
    if (std::string error = ReadKeyFile(source + kKeyFiles[i].name, keys[i]); !error.empty()) return {false, error, {}};
  }
  std::string secretText;
  std::string gatewayText;
  try {
    const TKeyChecker checker(Check.LibraryFolder);
    bool checked = false;
    const TOpenedKey secret = checker.SecretKey(keys[0].bytes, Check.Passphrase, source + kSecretKeyFileName, checked);
    secretText = KeyText("закрытый ключ точки", secret) + (checked ? "" : ", пароль не проверен");
    gatewayText = KeyText("открытый ключ шлюза",
                          checker.PublicKey(keys[1].bytes, Check.GatewayKeySerial, source + kPublicKeysFileName));
  } catch (const KeyCheckError& refused) {
    return {false, refused.what(), {}};
  }
  const std::string texts[] = {secretText, gatewayText};
  TKeyImportResult result;
  for (size_t i = 0; i < std::size(kKeyFiles); ++i) {
    const std::string path = target + kKeyFiles[i].name;
    if (std::string error = WriteKeyFile(path, keys[i], kKeyFiles[i].mode); !error.empty()) return {false, error, {}};
    result.Report += CopiedLine(texts[i], path);
  }
  // Copies the driver would refuse to use are no import.
  try {
    for (const KeyFile& file : kKeyFiles) RequireTrustedFile(target + file.name);
  } catch (const UntrustedFileError& refused) {
    return {false, refused.what(), {}};
  }
  return result;
}

}  // namespace halcyra
