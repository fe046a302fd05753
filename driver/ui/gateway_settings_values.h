#pragma once
// What the gateway settings page edits, without any widget: the values read from the device
// and written back, the passphrase shown in clear on the page and kept scrambled in the
// setting, and the import of the key files into the driver's data folder.
#include <string>
#include <string_view>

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

struct TKeyImportResult {
  bool Ok = true;
  // The system's text of the failure.
  std::string Error;
};

// Copies "secret.key" and then "pubkeys.key" from `SourceFolder` into `DataFolder`, replacing
// what is there. Each copy goes to a new file beside the target that takes its name only when
// complete, so a failed copy leaves the earlier file (or none) and never a partial key; a link
// planted at the target name is replaced, not written through. The secret key is readable by
// its owner only. The first failure stops the import.
TKeyImportResult ImportKeyFiles(const std::string& SourceFolder, const std::string& DataFolder);

}  // namespace halcyra::ui
