#pragma once
// Bringing the point's key files into the driver's data folder: the settings window's import
// button and "eqhost import-keys" both come here, so a key that one accepts the other accepts.
#include <cstdint>
#include <string>

#include "driver/support/secret_bytes.h"

namespace halcyra {

struct TKeyImportResult {
  bool Ok = true;
  // The failure in the words a user reads: the file or folder, and why.
  std::string Error;
  // After a success: what was copied where, one line a file.
  std::string Report;
};

// What a check of the keys opens them with.
struct TKeyCheckSettings {
  // The secret key's passphrase, 8-bit as the driver hands it on; empty leaves it unchecked.
  SecretBytes Passphrase;
  // The gateway's public key looked for in "pubkeys.key"; 0 takes the first one.
  uint32_t GatewayKeySerial = 0;
  // The folder of the signing library; empty for the driver's own.
  std::string LibraryFolder;
};

// What a user is told after an import: which key went where, or the failure.
std::string KeyImportMessage(const TKeyImportResult& Result);

// The driver's data folder, where the gateway client reads its keys; made when missing. Raises
// std::runtime_error naming the folder, in Russian, when it cannot be made.
std::string KeyDataFolder();

// Copies "secret.key" and then "pubkeys.key" from `SourceFolder` into `DataFolder`, replacing
// what is there. Each copy goes to a new file beside the target that takes its name only when
// complete, so a failed copy leaves the earlier file (or none) and never a partial key; a link
// planted at the target name is replaced, not written through. The secret key is readable by
// its owner only. The first failure stops the import.
TKeyImportResult ImportKeyFiles(const std::string& SourceFolder, const std::string& DataFolder);

// The same, but both files are read and opened by the signing library first (the point's
// secret key with the passphrase, the gateway's key by its serial): keys that would not open
// replace nothing. Afterwards the copies must pass the driver's trust check of key files. The
// report names the keys' serial numbers and owners.
TKeyImportResult ImportCheckedKeyFiles(const std::string& SourceFolder, const std::string& DataFolder,
                                       const TKeyCheckSettings& Check);

}  // namespace halcyra
