#pragma once

#include "libvesk/src/engine/crypt_engine.h"

namespace vesk {

// Row 3, the system provider: present and ready; it knows no control code besides the two
// every row answers. Each platform's provider file installs it.
void InstallSystemEngine(CryptEngine& row);
void RemoveSystemEngine(CryptEngine& row);

// What a platform's provider carries out for row 3; every other operation of the row, control
// included, answers CRYPT_ERR_UNSUPPORTED.
struct SystemProviderOperations {
  decltype(CryptEngine::open_secret) open_secret;
  decltype(CryptEngine::open_public) open_public;
  decltype(CryptEngine::close_secret) close;
  decltype(CryptEngine::sign) sign;
  decltype(CryptEngine::verify) verify;
  decltype(CryptEngine::random) random;
  decltype(CryptEngine::public_encrypt) public_encrypt;
  decltype(CryptEngine::private_decrypt) private_decrypt;
};
void FillSystemEngineRow(CryptEngine& row, const SystemProviderOperations& operations);

}  // namespace vesk
