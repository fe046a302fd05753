#pragma once
// Opening key files' bytes with the signing library, to tell before they are used whether the
// gateway client will be able to sign and verify with them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driver/signing/crypt_library.h"
#include "driver/support/secret_bytes.h"

namespace halcyra {

class KeyCheckError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TOpenedKey {
  uint32_t Serial = 0;
  // The owner's name (user ID), UTF-8.
  std::string Owner;
};

// Holds the library loaded and initialised (counted among its users) while it lives.
class TKeyChecker {
 public:
  // Raises KeyCheckError when the library cannot be loaded or initialised.
  explicit TKeyChecker(const std::string& LibraryFolder);
  ~TKeyChecker();
  TKeyChecker(const TKeyChecker&) = delete;
  TKeyChecker& operator=(const TKeyChecker&) = delete;

  // The secret key of a key file's text; `Checked` tells whether the passphrase opened it. With
  // an empty passphrase a protected key is taken unchecked, its serial unknown (0). Raises
  // KeyCheckError naming `Path`.
  TOpenedKey SecretKey(std::string_view Text, const SecretBytes& Passphrase, const std::string& Path,
                       bool& Checked) const;
  // The public key of `Serial` (0: the first) of a public key file's text. Raises KeyCheckError
  // naming `Path`.
  TOpenedKey PublicKey(std::string_view Text, uint32_t Serial, const std::string& Path) const;

 private:
  CryptLibraryHandle FLibrary;
};

}  // namespace halcyra
