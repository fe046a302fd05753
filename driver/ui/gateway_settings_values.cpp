#include "driver/ui/gateway_settings_values.h"

#include <string.h>

#include <cstdint>
#include <cstdlib>

#include "driver/device/base_device.h"
#include "driver/support/secure_wipe.h"
#include "platform/text/ansi_text.h"
#include "driver/gateway_driver/driver_setting_ids.h"
#include "driver/gateway_driver/simple_crypt.h"

namespace halcyra::ui {
namespace {

void Wipe(std::string& text) {
  SecureWipe(text.data(), text.size());
  text.clear();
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

TKeyCheckSettings KeyCheckSettings(const TGatewayPageValues& Values) {
  TKeyCheckSettings check;
  AnsiText ansi = ToAnsi(Values.SecretKeyPassphrase);
  check.Passphrase.Assign(ansi.bytes());
  SecureWipe(const_cast<char*>(ansi.bytes().data()), ansi.size());
  char* end = nullptr;
  const unsigned long serial = std::strtoul(Values.OpenKeySerial.c_str(), &end, 10);
  check.GatewayKeySerial = serial <= UINT32_MAX ? static_cast<uint32_t>(serial) : 0;
  return check;
}

}  // namespace halcyra::ui
