#pragma once
// What switching on hands to the gateway client: the driver's settings, the passphrase
// unscrambled into 8-bit text, in secret storage.
#include <cstdint>
#include <string>

#include "driver/support/secret_bytes.h"

namespace halcyra {

struct TGatewaySettings {
  TGatewaySettings() = default;
  TGatewaySettings(const TGatewaySettings&) = delete;
  TGatewaySettings& operator=(const TGatewaySettings&) = delete;

  bool LogEnabled = false;
  bool TestMode = false;
  std::string AccessPointCode;
  std::string SubDealerCode;
  std::string OperatorCode;
  // 8-bit text (CP1251 bytes) as the signing library takes it; the token PIN when UseEToken.
  SecretBytes SecretKeyPassphrase;
  int32_t OpenKeySerial = 0;
  int32_t SecretKeySerial = 0;
  bool UseEToken = false;
  int32_t LineLen = 42;
  bool UpdateProviders = false;
};

}  // namespace halcyra
