/*
 * Moves the gateway client between off and enabled and rebuilds its message. Enable starts from a
 * full switch-off, loads the library, joins its users, checks the settings and asks for the point
 * information; an exception on the way undoes it all. Clear copies the stored codes into the
 * message, so a code changed later enters it only at the next Clear.
 */
#include "driver/gateway/device.h"

#include <array>
#include <ctime>
#include <filesystem>

#include "driver/gateway/device_guard.h"
#include "driver/gateway/gateway_texts.h"
#include "driver/signing/crypt_users.h"
#include "driver/support/folders.h"
#include "driver/support/local_time.h"
#include "driver/support/module_info.h"
#include "driver/support/path_text.h"
#include "driver/support/version_record.h"

namespace halcyra {

TDevice::TDevice() : THttpClient() { Initialise(); }

TDevice::TDevice(std::unique_ptr<HttpTransport> transport) : THttpClient(std::move(transport)) { Initialise(); }

void TDevice::Initialise() {
  SetEncoding(TextEncoding::Cp1251);
  SetPort(443);
  SetDriverFolder(Utf8FromPath(PathFromUtf8(ModulePath()).parent_path()));
  SetLogDirectory(DataFolder());
  Clear();
}

TDevice::~TDevice() {
  SwitchOff();
  WipePassphrase();
}

void TDevice::SetDriverFolder(std::string folder) {
  // An empty folder becomes "/", so file names can be appended directly.
  if (folder.empty() || folder.back() != '/') folder += '/';
  FDriverFolder = std::move(folder);
}

std::string TDevice::DataFolder() { return EquipmentSubfolder(kDataFolderName) + "/"; }

void TDevice::SetSecretKeyPassphrase(SecretBytes cp1251) {
  // The kept key was opened with the old passphrase, so it goes first.
  ForgetSecretKey();
  FSecretKeyPassphrase = std::move(cp1251);
}

void TDevice::WipePassphrase() { FSecretKeyPassphrase.Clear(); }

const std::string& TDevice::UserAgentVersion() const {
  static const std::string version = [] {
    std::array<uint16_t, 4> numbers{};
    if (auto record = ReadVersionRecord(ModulePath())) numbers = record->fileVersion;
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]) + "." +
           std::to_string(numbers[3]);
  }();
  return version;
}

void TDevice::PrepareHeaders() {
  THttpClient::PrepareHeaders();
  SetHeader("User-Agent", "Velko Halcyra Driver ver. " + UserAgentVersion() + " SD:" + FSubDealerCode +
                              " AP:" + FAccessPointCode + " OP:" + FOperatorCode);
  SetHeader("Content-Type", "application/x-www-form-urlencoded");
  SetHTTPMethod(THTTPMethod::POST);
}

std::string TDevice::NewDate() const {
  const std::time_t now = FClock ? FClock() : std::time(nullptr);
  const std::tm local = LocalCalendarTime(now);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

void TDevice::Clear() {
  THttpClient::Clear();
  FCurrentProvider = nullptr;
  FMsgFields.Clear();
  FMsgFields.Set("SD", FSubDealerCode);
  FMsgFields.Set("AP", FAccessPointCode);
  FMsgFields.Set("OP", FOperatorCode);
  FMsgFields.Set("DATE", NewDate());
  FMsgFields.Set("SESSION", FSessions.NextSession());
  FMsgFields.Set("ACCEPT_KEYS", std::to_string(FOpenKeySerial));
  FReplyFields.Clear();
}

bool TDevice::CheckEnabled() {
  if (FEnabled) return true;
  FLastResultDescription = kNotEnabledText;
  return false;
}

// Keys are closed while the library is still loaded, and it is freed last. FCryptUser lets only a
// client that joined leave, so repeated calls from Enable, Disable and the destructor keep the
// user count balanced.
void TDevice::SwitchOff() {
  ForgetKeys();
  if (FCryptUser) LeaveCryptUsers();
  FCryptUser = false;
  FreeCryptLibrary(FLibveskHandle);
  FEnabled = false;
}

void TDevice::Disable() {
  SwitchOff();
  WipePassphrase();
}

bool TDevice::Enable() {
  SwitchOff();
  FCurrentProvider = nullptr;
  try {
    LoadCryptLibrary(FLibveskHandle, FDriverFolder);
    // A library that fails to initialise stays loaded until the next switch-off.
    if (!JoinCryptUsers(FLastResultDescription)) return false;
    // Set right after joining, so that the SwitchOff for any later exception also leaves the
    // users.
    FCryptUser = true;
    if (FAccessPointCode.empty() || FSubDealerCode.empty() || FOperatorCode.empty() || FSecretKeyPassphrase.empty() ||
        FOpenKeySerial == 0) {
      throw GatewayError(kSettingsIncompleteText);
    }
    // A false answer is not an exception: the library stays loaded and the client counted until
    // the next SwitchOff.
    FEnabled = RequestPointInfo();
    if (FEnabled) LoadDefaultReceiptTemplate();
    return FEnabled;
  } catch (const std::exception& error) {
    std::string text = error.what();
    SwitchOff();
    // Set after SwitchOff, so the failure's own text is what remains.
    FLastResultDescription = std::move(text);
    return false;
  }
}

void TDevice::LoadDefaultReceiptTemplate() {
  // Emptied first so no earlier template survives a failed load, whose result is not checked: a
  // false there does not fail Enable.
  FDefReceiptTemplate.reset();
  LoadReceiptTemplate(FDriverFolder + kDefaultReceiptFileName, FDefReceiptTemplate);
}

void TDevice::ReleaseProcessCaches() { ReleaseTransportCaches(); }

}  // namespace halcyra
