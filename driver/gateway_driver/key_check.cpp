#include "driver/gateway_driver/key_check.h"

#include <climits>
#include <cstring>

#include "driver/signing/crypt_users.h"
#include "platform/text/ansi_text.h"

namespace halcyra {
namespace {

constexpr int kSoftwareEngine = CRYPT_ENGINE_SOFTWARE;

TOpenedKey Described(const CryptKeyHandle& key) {
  return {key.serial, FromAnsiBytes(std::string_view(key.name, strnlen(key.name, sizeof key.name)))};
}

// Closes the handle whatever happens after it was opened.
struct KeyHandle {
  CryptKeyHandle key{};
  ~KeyHandle() {
    if (key.key != nullptr) Vesk().Crypt_CloseKey(&key);
  }
};

int Length(std::string_view text) { return text.size() > INT_MAX ? -1 : static_cast<int>(text.size()); }

KeyCheckError Refusal(const std::string& path, int code) {
  std::string text;
  CheckCryptResult(code, text);
  return KeyCheckError("Ключ из файла «" + path + "» не открывается: " + text);
}

}  // namespace

TKeyChecker::TKeyChecker(const std::string& LibraryFolder) {
  try {
    LoadCryptLibrary(FLibrary, LibraryFolder);
  } catch (const CryptLibraryError& error) {
    throw KeyCheckError(std::string(error.what()) + " (" + CryptLibraryPath(LibraryFolder) + ")");
  }
  std::string text;
  if (!JoinCryptUsers(text)) throw KeyCheckError(text);
}

TKeyChecker::~TKeyChecker() { LeaveCryptUsers(); }

TOpenedKey TKeyChecker::SecretKey(std::string_view Text, const SecretBytes& Passphrase, const std::string& Path,
                                  bool& Checked) const {
  KeyHandle opened;
  const int code =
      Vesk().Crypt_OpenSecretKey(kSoftwareEngine, Text.data(), Length(Text), Passphrase.c_str(), &opened.key);
  Checked = code >= CRYPT_OK;
  // Without a passphrase a protected key gets as far as asking for one: its file is whole.
  if (code == CRYPT_ERR_PASSPHRASE && Passphrase.empty()) return {};
  if (code < CRYPT_OK) throw Refusal(Path, code);
  return Described(opened.key);
}

TOpenedKey TKeyChecker::PublicKey(std::string_view Text, uint32_t Serial, const std::string& Path) const {
  KeyHandle opened;
  const int code = Vesk().Crypt_OpenPublicKey(kSoftwareEngine, Text.data(), Length(Text), Serial, &opened.key, nullptr);
  if (code == CRYPT_ERR_KEY_NOT_FOUND && Serial != 0) {
    throw KeyCheckError("В файле «" + Path + "» нет открытого ключа шлюза с номером " + std::to_string(Serial));
  }
  if (code < CRYPT_OK) throw Refusal(Path, code);
  return Described(opened.key);
}

}  // namespace halcyra
