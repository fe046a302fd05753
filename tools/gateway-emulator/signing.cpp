#include "tools/gateway-emulator/signing.h"

#include <string.h>

#include <stdexcept>
#include <vector>

#include "tools/common/vesk_error_texts.h"

namespace halcyra::emulator {
namespace {

constexpr char kGatewayKeyName[] = "HALCYRA GATEWAY";

void Check(int result, const std::string& doing) {
  if (result < 0) throw std::runtime_error(tools::DescribeFailure(doing, result));
}

// Closes a pair of handles on every way out of a generation.
struct HandlePair {
  // A handle handed to another owner must be reset in the pair, or the destructor would close a
  // key still in use.
  CryptKeyHandle secret{};
  CryptKeyHandle pub{};
  ~HandlePair() {
    Crypt_CloseKey(&secret);
    Crypt_CloseKey(&pub);
  }
};

// Guarded by VeskLock.
int vesk_users = 0;

}  // namespace

std::mutex& VeskLock() {
  static std::mutex lock;
  return lock;
}

void AcquireVesk() {
  // The count rises after initialisation has succeeded, so a throw here leaves nothing to release.
  if (vesk_users == 0) Check(Crypt_Initialize(), "Crypt_Initialize");
  ++vesk_users;
}

void ReleaseVesk() {
  if (vesk_users > 0 && --vesk_users == 0) Crypt_Done();
}

std::string VeskKernelName() {
  std::lock_guard lock(VeskLock());
  AcquireVesk();
  char kernel[64] = {};
  const int result = Crypt_Ctrl_Args(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_KERNEL_NAME, reinterpret_cast<intptr_t>(kernel),
                                     sizeof kernel - 1, 0);
  ReleaseVesk();
  Check(result, "asking libvesk for its kernel");
  return kernel;
}

Signer::Signer(SigningSetup& setup) {
  std::lock_guard lock(VeskLock());
  AcquireVesk();
  try {
    if (setup.hash != 0) Check(Crypt_SetHashAlg(setup.hash), "Crypt_SetHashAlg");
    if (!setup.own_secret_file.empty()) {
      const int result = Crypt_OpenSecretKeyFromFile(CRYPT_ENGINE_SOFTWARE, setup.own_secret_file.c_str(),
                                                     setup.own_passphrase.c_str(), &own_secret_);
      explicit_bzero(setup.own_passphrase.data(), setup.own_passphrase.size());
      setup.own_passphrase.clear();
      Check(result, "opening the gateway secret key '" + setup.own_secret_file + "'");
    } else {
      HandlePair pair;
      Check(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, setup.own_serial, kGatewayKeyName, &pair.secret, &pair.pub,
                          setup.own_bits),
            "generating the gateway key pair");
      if (!setup.own_public_out.empty()) {
        Check(Crypt_ExportPublicKeyToFile(setup.own_public_out.c_str(), &pair.pub, nullptr),
              "writing the gateway public key to '" + setup.own_public_out + "'");
      }
      own_secret_ = pair.secret;
      pair.secret = CryptKeyHandle{};  // ownership moves to the signer
    }
    own_serial_ = own_secret_.serial;
    Check(Crypt_OpenPublicKeyFromFile(CRYPT_ENGINE_SOFTWARE, setup.point_public_file.c_str(), setup.point_serial,
                                      &point_public_, nullptr),
          "opening the point's public key " + std::to_string(setup.point_serial) + " in '" + setup.point_public_file +
              "'");
    point_serial_ = point_public_.serial;
  } catch (...) {
    Crypt_CloseKey(&own_secret_);
    Crypt_CloseKey(&point_public_);
    ReleaseVesk();
    throw;
  }
}

Signer::~Signer() {
  std::lock_guard lock(VeskLock());
  Crypt_CloseKey(&own_secret_);
  Crypt_CloseKey(&other_secret_);
  Crypt_CloseKey(&point_public_);
  ReleaseVesk();
}

// Made on first use and then kept, so later calls sign with the same key. Call with VeskLock held;
// the mutex is not recursive, so locking it here again would deadlock.
const CryptKeyHandle& Signer::OtherKey() {
  if (other_secret_.kind == CRYPT_KEY_EMPTY) {
    HandlePair pair;
    const int bits = Crypt_GetKeyBits(&own_secret_);
    Check(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, own_serial_, own_secret_.name, &pair.secret, &pair.pub,
                        bits > 0 ? bits : 1024),
          "generating the other key");
    other_secret_ = pair.secret;
    pair.secret = CryptKeyHandle{};
  }
  return other_secret_;
}

std::string Signer::Sign(std::string_view text, bool other_key) {
  std::lock_guard lock(VeskLock());
  const CryptKeyHandle& key = other_key ? OtherKey() : own_secret_;
  std::vector<char> output(text.size() + 4096);
  for (;;) {
    const int written =
        Crypt_Sign(text.data(), static_cast<int>(text.size()), output.data(), static_cast<int>(output.size()), &key);
    Check(written, "signing the reply");
    if (written > 0) return std::string(output.data(), static_cast<size_t>(written));
    if (output.size() > (1u << 24)) throw std::runtime_error("signing the reply: the document does not fit");
    output.resize(output.size() * 2);
  }
}

int Signer::Verify(std::string_view document, std::string& text) {
  std::lock_guard lock(VeskLock());
  const char* signed_text = nullptr;
  int length = 0;
  const int result =
      Crypt_Verify(document.data(), static_cast<int>(document.size()), &signed_text, &length, &point_public_);
  if (result == 0 && signed_text != nullptr && length >= 0) text.assign(signed_text, static_cast<size_t>(length));
  return result;
}

void MakeKeyFiles(uint32_t serial, const std::string& name, int bits, const std::string& secret_file,
                  const std::string& passphrase, const std::string& public_file) {
  std::lock_guard lock(VeskLock());
  AcquireVesk();
  // Declared before the key pair, so it is destroyed after it: the handles close while the library
  // is still initialised.
  struct Release {
    ~Release() { ReleaseVesk(); }
  } release;
  HandlePair pair;
  Check(Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, serial, name.c_str(), &pair.secret, &pair.pub, bits),
        "generating a key pair");
  Check(Crypt_ExportSecretKeyToFile(secret_file.c_str(), passphrase.c_str(), &pair.secret),
        "writing the secret key file '" + secret_file + "'");
  Check(Crypt_ExportPublicKeyToFile(public_file.c_str(), &pair.pub, nullptr),
        "writing the public key file '" + public_file + "'");
}

}  // namespace halcyra::emulator
