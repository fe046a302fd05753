#pragma once
// What the gateway settings page edits, without any widget: the values read from the device
// and written back, the passphrase shown in clear on the page and kept scrambled in the
// setting, and what the key import takes from the page.
#include <string>
#include <string_view>

#include "driver/gateway_driver/key_import.h"

namespace halcyra {
class TBaseDevice;
}

namespace halcyra::ui {

struct TGatewayPageValues {
  std::string AccessPointCode;
  std::string SubDealerCode;
  std::string OperatorCode;
  // In clear (UTF-8): the key passphrase or the token PIN. Wiped on destruction.
  std::string SecretKeyPassphrase;
  std::string SecretKeySerial;
  std::string OpenKeySerial;
  bool UseEToken = false;

  TGatewayPageValues() = default;
  TGatewayPageValues(const TGatewayPageValues&) = delete;
  TGatewayPageValues& operator=(const TGatewayPageValues&) = delete;
  ~TGatewayPageValues();
};

// The page's values from the device's settings; the passphrase unscrambled.
void ReadGatewayPageValues(const TBaseDevice& Device, TGatewayPageValues& Values);
// The page's values into the device's settings, every one as text except the token switch;
// the passphrase scrambled, an empty serial number as "0".
void WriteGatewayPageValues(TBaseDevice& Device, const TGatewayPageValues& Values);

// The stored form of a passphrase typed on the page: its 8-bit form, scrambled as hexadecimal.
std::string ScramblePassphrase(const std::string& Utf8);
// The passphrase in clear (UTF-8) from its stored form.
std::string UnscramblePassphrase(std::string_view Stored);

// The key import settings of the page's current values: its passphrase (8-bit) and the
// gateway key's serial.
TKeyCheckSettings KeyCheckSettings(const TGatewayPageValues& Values);

}  // namespace halcyra::ui
