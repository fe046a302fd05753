#pragma once
// The emulator's side of libvesk: its own secret key signs every reply, the point's public key
// checks every request. libvesk takes no locks, so every call goes through one mutex here.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "libvesk/include/vesk.h"

namespace halcyra::emulator {

struct SigningSetup {
  // The gateway's secret key file and its passphrase (CP1251). With no file a key pair is
  // generated: `own_serial`, `own_bits`, and its public key written to `own_public_out`.
  std::string own_secret_file;
  std::string own_passphrase;
  uint32_t own_serial = 900001;
  int own_bits = 1024;
  std::string own_public_out;
  // The point's public key file and the key's serial in it (0: the first key).
  std::string point_public_file;
  uint32_t point_serial = 0;
  int hash = 0;  // CRYPT_HASH_MD5 / CRYPT_HASH_SHA256; 0 keeps the library's default
};

class Signer {
 public:
  // Initialises libvesk and opens (or makes) the keys; throws std::runtime_error with the
  // library's code on failure. The passphrase in `setup` is wiped.
  explicit Signer(SigningSetup& setup);
  ~Signer();
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;

  uint32_t own_serial() const { return own_serial_; }
  uint32_t point_serial() const { return point_serial_; }

  // The signed document ("SM" envelope) of the text; with `other_key` signed by a key of the
  // same serial and name but other material.
  std::string Sign(std::string_view text, bool other_key = false);
  // Crypt_Verify with the point's key: 0 and the signed text, or the library's code.
  int Verify(std::string_view document, std::string& text);

 private:
  const CryptKeyHandle& OtherKey();

  CryptKeyHandle own_secret_{};
  CryptKeyHandle other_secret_{};
  CryptKeyHandle point_public_{};
  uint32_t own_serial_ = 0;
  uint32_t point_serial_ = 0;
};

// libvesk keeps global state and takes no locks: every caller in the process (the emulator's
// threads and, in tests, the client side) holds this lock around its Crypt_ calls.
std::mutex& VeskLock();
// Crypt_Initialize for the first user in the process, Crypt_Done after the last; call with
// VeskLock held.
void AcquireVesk();
void ReleaseVesk();

// The arithmetic kernel libvesk runs on (VESK_KERNEL may pick another).
std::string VeskKernelName();

// Key pair generation for tools and tests: writes the secret key file (passphrase CP1251, may
// be empty) and adds the public key to a public key file. Throws std::runtime_error.
void MakeKeyFiles(uint32_t serial, const std::string& name, int bits, const std::string& secret_file,
                  const std::string& passphrase, const std::string& public_file);

}  // namespace halcyra::emulator
