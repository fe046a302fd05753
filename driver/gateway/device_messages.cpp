// Signing, sending, verifying and parsing of gateway messages.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/catalog/int_text.h"
#include "driver/gateway/control_characters.h"
#include "driver/gateway/device.h"
#include "driver/gateway/device_guard.h"
#include "driver/gateway/form_coding.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/support/file_status.h"
#include "driver/support/library_file_name.h"
#include "driver/support/trusted_files.h"

namespace halcyra {
namespace {

constexpr int kSoftwareEngine = CRYPT_ENGINE_SOFTWARE;
constexpr int kTokenEngine = CRYPT_ENGINE_ETOKEN;

// A regular file, not a link planted in the shared data folder.
bool IsRegularFile(const std::string& path) { return IsPlainFile(path); }

// Keeps the lines between the first "BEGIN" and the last "END" after it. 1 when both are there;
// otherwise the list is empty and the result is the index whose access failed (0 or -1).
int KeepBody(std::vector<std::string>& lines) {
  auto begin = std::find(lines.begin(), lines.end(), "BEGIN");
  if (begin == lines.end()) {
    lines.clear();
    return 0;
  }
  lines.erase(lines.begin(), begin + 1);
  auto end = std::find(lines.rbegin(), lines.rend(), "END");
  if (end == lines.rend()) {
    lines.clear();
    return -1;
  }
  lines.erase(std::prev(end.base()), lines.end());
  return 1;
}

}  // namespace

bool TDevice::KeyFilesExist() {
  const std::string secretKey = DataFile(kSecretKeyFileName);
  const std::string publicKeys = DataFile(kPublicKeysFileName);
  if (!IsRegularFile(secretKey) || !IsRegularFile(publicKeys)) {
    FLastResultDescription = kNoKeysText;
    return false;
  }
  // A key another local user could have put there would sign for her, or accept her replies.
  try {
    RequireTrustedFile(secretKey);
    RequireTrustedFile(publicKeys);
  } catch (const UntrustedFileError& refused) {
    FLastResultDescription = refused.what();
    return false;
  }
  return true;
}

bool TDevice::OpenSecretKey(CryptKeyHandle& key) {
  key = CryptKeyHandle{};
  if (FUseEToken) {
    if (!CheckCryptResult(Vesk().Crypt_Ctrl_String(kTokenEngine, CRYPT_CTRL_SET_PIN, FSecretKeyPassphrase.c_str()),
                          FLastResultDescription)) {
      return false;
    }
    return CheckCryptResult(Vesk().Crypt_OpenSecretKeyFromStore(kTokenEngine, FSecretKeySerial, &key),
                            FLastResultDescription);
  }
  if (!KeyFilesExist()) return false;
  return OpenKeptSecretKey(key);
}

bool TDevice::KeyFileStamp::operator==(const KeyFileStamp& other) const {
  return path == other.path && identity == other.identity && serial == other.serial;
}

template <typename Open>
bool TDevice::OpenKeptKey(KeptKey& kept, const char* name, uint32_t serial, Open&& open, CryptKeyHandle& key) {
  // Taken before the file is read: a file replaced meanwhile differs from it next time.
  KeyFileStamp file;
  file.path = DataFile(name);
  file.serial = serial;
  if (const auto status = NameStatus(file.path)) file.identity = status->identity;
  if (kept.handle.key == nullptr || !(file == kept.file)) {
    ForgetKey(kept);
    const std::string path = LibraryFileName(file.path);
    CryptKeyHandle opened{};
    if (!CheckCryptResult(open(path.c_str(), opened), FLastResultDescription)) {
      CloseKey(opened);
      return false;
    }
    kept.handle = opened;
    kept.file = std::move(file);
  }
  key = kept.handle;
  return true;
}

bool TDevice::OpenKeptSecretKey(CryptKeyHandle& key) {
  return OpenKeptKey(
      kept_secret_key_, kSecretKeyFileName, 0,
      [this](const char* path, CryptKeyHandle& opened) {
        return Vesk().Crypt_OpenSecretKeyFromFile(kSoftwareEngine, path, FSecretKeyPassphrase.c_str(), &opened);
      },
      key);
}

bool TDevice::OpenKeptPublicKey(CryptKeyHandle& key) {
  return OpenKeptKey(
      kept_public_key_, kPublicKeysFileName, FOpenKeySerial,
      [this](const char* path, CryptKeyHandle& opened) {
        return Vesk().Crypt_OpenPublicKeyFromFile(kSoftwareEngine, path, FOpenKeySerial, &opened, nullptr);
      },
      key);
}

void TDevice::ForgetKey(KeptKey& kept) {
  if (kept.handle.key != nullptr && FLibveskHandle.IsLoaded()) Vesk().Crypt_CloseKey(&kept.handle);
  kept = KeptKey{};
}

void TDevice::ForgetSecretKey() { ForgetKey(kept_secret_key_); }

void TDevice::ForgetKeys() {
  ForgetKey(kept_secret_key_);
  ForgetKey(kept_public_key_);
}

bool TDevice::OpenPublicKey(CryptKeyHandle& key) {
  key = CryptKeyHandle{};
  if (FUseEToken) {
    return CheckCryptResult(Vesk().Crypt_OpenPublicKeyFromStore(kTokenEngine, FOpenKeySerial, &key),
                            FLastResultDescription);
  }
  if (!KeyFilesExist()) return false;
  return OpenKeptPublicKey(key);
}

void TDevice::CloseKey(CryptKeyHandle& key) {
  const bool kept =
      key.key != nullptr && (key.key == kept_secret_key_.handle.key || key.key == kept_public_key_.handle.key);
  if (!kept && FLibveskHandle.IsLoaded()) Vesk().Crypt_CloseKey(&key);
  key = CryptKeyHandle{};
}

bool TDevice::SignInto(const AnsiText& message, CryptKeyHandle& key, int size, AnsiText& document) {
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  int written = Vesk().Crypt_Sign(message.c_str(), -1, buffer.data(), size, &key);
  if (!CheckCryptResult(written, FLastResultDescription)) return false;
  if (written == 0) return false;  // did not fit
  document = AnsiText::FromBytes(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())));
  return true;
}

bool TDevice::SignMessage(const AnsiText& message, std::string& signedText) {
  signedText.clear();
  if (!FLibveskHandle.IsLoaded()) {
    FLastResultDescription = kCryptLibraryNotFoundText;
    return false;
  }
  // The token engine keeps the PIN it is given until it is cleared; it is needed only as long as
  // the key is open for this one signature.
  struct TokenPinScope {
    bool used;
    ~TokenPinScope() {
      if (used) Vesk().Crypt_Ctrl_String(kTokenEngine, CRYPT_CTRL_SET_PIN, nullptr);
    }
  } pin_scope{FUseEToken};
  CryptKeyHandle key{};
  if (!OpenSecretKey(key)) {
    CloseKey(key);
    return false;
  }
  AnsiText document;
  bool signed_ok = SignInto(message, key, kSignBufferSize, document);
  // A document too long for the usual buffer goes out whole from a larger one; only one that
  // no allowed buffer holds fails, and never as an incomplete document.
  if (!signed_ok && FLastResultDescription == kNoErrorText) {
    int larger = static_cast<int>(std::min<size_t>(kMaxSignedMessageSize, message.size() * 4 + 8192));
    signed_ok = SignInto(message, key, larger, document);
    if (!signed_ok && FLastResultDescription == kNoErrorText) {
      FLastResultDescription = kMessageTooLongText;
    }
  }
  CloseKey(key);
  if (!signed_ok) return false;
  signedText = FormEncode(document.bytes());
  return true;
}

bool TDevice::VerifyReply(const AnsiText& reply) {
  signed_body_ = AnsiText();
  if (!FLibveskHandle.IsLoaded()) {
    FLastResultDescription = kCryptLibraryNotFoundText;
    return false;
  }
  CryptKeyHandle key{};
  if (!OpenPublicKey(key)) {
    CloseKey(key);
    return false;
  }
  // The whole reply is checked, so bytes after a zero cannot slip past the signature.
  const char* text = nullptr;
  int text_length = 0;
  int result = Vesk().Crypt_Verify(reply.bytes().data(), static_cast<int>(reply.size()), &text, &text_length, &key);
  if (result >= 0 && text != nullptr && text_length > 0) {
    signed_body_ = AnsiText::FromBytes(std::string(text, static_cast<size_t>(text_length)));
  }
  CloseKey(key);
  return CheckCryptResult(result, FLastResultDescription);
}

void TDevice::ParseReply(const std::string& reply) {
  FReplyFields.SetText(reply);
  int missing = KeepBody(FReplyFields.Lines());
  if (missing != 1) throw GatewayError(ListIndexErrorText(missing));
}

bool TDevice::AcceptInputValue(std::string_view name, std::string_view value) {
  if (!HasControlCharacter(value)) return true;
  FLastResultDescription = ControlCharacterText(name);
  return false;
}

bool TDevice::AcceptInputParams(const TParamsArray& params) {
  return std::all_of(params.begin(), params.end(), [this](const TParam& param) {
    return AcceptInputValue(param.Key, param.Key) && AcceptInputValue(param.Key, param.Value);
  });
}

bool TDevice::MessageIsText() {
  return std::all_of(FMsgFields.Lines().begin(), FMsgFields.Lines().end(), [this](const std::string& line) {
    return AcceptInputValue(std::string_view(line).substr(0, line.find('=')), line);
  });
}

bool TDevice::CheckReplyError() {
  return Guarded([&] {
    // The decoded text goes to the host as it is shown: a line break or escape there is noise.
    std::string message = ControlCharactersAsSpaces(FromAnsiBytes(FormDecode(ToAnsi(GetReplyField("ERRMSG")).bytes())));
    int32_t code = -1;
    std::string error = GetReplyField("ERROR");
    if (auto parsed = ParseInt32(error)) code = *parsed;
    FLastResultDescription = !message.empty() ? message : GatewayErrorText(code);
    return code == 0;
  });
}

bool TDevice::SendMessage(const std::string& url, bool checkError) {
  return Guarded([&] {
    if (!MessageIsText()) return false;
    SetURI(url);
    AnsiText message = ToAnsi(FMsgFields.Text());
    std::string signed_text;
    if (!SignMessage(message, signed_text)) return false;
    std::string reply;
    SendRequest("inputmessage=" + signed_text, reply, true);
    ParseReply(reply);
    const ByteStream& raw = HTTPResponse().StreamBody();
    if (!VerifyReply(AnsiText::FromBytes(std::string(raw.begin(), raw.end())))) return false;
    // Only signed lines count: the library accepts bytes after the signature block, which
    // ParseReply would otherwise take in up to a last "END" of their own.
    TFieldList signed_fields;
    signed_fields.SetText(FromAnsi(signed_body_));
    std::vector<std::string> framed = signed_fields.Lines();
    if (KeepBody(framed) == 1) signed_fields.Lines() = std::move(framed);
    FReplyFields = std::move(signed_fields);
    return checkError ? CheckReplyError() : true;
  });
}

}  // namespace halcyra
