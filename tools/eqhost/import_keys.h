#pragma once
// "eqhost import-keys DIR": the point's key files into the driver's data folder, by the code
// the settings window's import button runs, checked with the driver's own signing library.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace eqhost {

struct ImportKeysRequest {
  std::string folder;  // holds secret.key and pubkeys.key
  std::string driver;  // ProgID or class identifier: its module's folder has the library
  // The variable holding the passphrase; empty: asked at a terminal, else left unchecked.
  std::string passphraseVariable;
  uint32_t gatewayKeySerial = 0;  // 0: the first key of pubkeys.key
  // The account the copies are given to (root only); empty: they stay the importer's.
  std::string owner;
};

// 0 on success, with the report on `out`; 1 with the failure (in Russian) on `err`.
int ImportKeys(const ImportKeysRequest& request, std::ostream& out, std::ostream& err);

}  // namespace eqhost
