// Exporting keys: secret key files and public key envelopes, to memory or to files.

#include "libvesk/include/vesk.h"
#include "libvesk/src/core/api_guard.h"
#include "libvesk/src/core/wiped_buffer.h"
#include "libvesk/src/keys/key_export.h"
#include "libvesk/src/keys/public_key_file.h"
#include "libvesk/src/keys/replacement_file.h"

namespace vesk {
namespace {

// Writes keys out as text, either into the caller's buffer or into a file. The secret key's file
// call builds the envelope in memory first and opens the replacement file only once that has
// worked; the public key's file call leaves all of this to StorePublicKey.
constexpr char kLineEnd[] = "\r\n";
// Leaves out the terminating zero, which sizeof would count as a third byte.
constexpr size_t kLineEndLength = 2;

size_t OutputSize(int size) { return size > 0 ? static_cast<size_t>(size) : 0; }

}  // namespace
}  // namespace vesk

using namespace vesk;

extern "C" {

int Crypt_ExportSecretKey(char* output, int outputSize, const char* passphrase, const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(output, secretKey);
    return ExportSecretKeyText(output, OutputSize(outputSize), passphrase, *secretKey);
  });
}

int Crypt_ExportSecretKeyToFile(const char* path, const char* passphrase, const CryptKeyHandle* secretKey) {
  return Guarded([&] {
    RequireArguments(path, secretKey);
    // With no passphrase the envelope holds the key unprotected, hence a buffer that is wiped.
    WipedBuffer envelope(kSecretKeyExportSpace);
    const int length = ExportSecretKeyText(envelope.chars(), envelope.size(), passphrase, *secretKey);
    if (length <= 0) return length;
    ReplacementFile file(path, NewFileAccess::OwnerOnly);
    file.Write(envelope.chars(), static_cast<size_t>(length));
    file.Write(kLineEnd, kLineEndLength);
    file.Commit();
    // Read after both writes, so the line end counts: an envelope of 900 characters gives 902
    // here, but 900 from Crypt_ExportSecretKey.
    return static_cast<int>(file.written());
  });
}

int Crypt_ExportPublicKey(char* output, int outputSize, const CryptKeyHandle* publicKey,
                          const CryptKeyHandle* certifier) {
  return Guarded([&] {
    RequireArguments(output, publicKey);
    // The certifier goes on as a pointer, unchecked by RequireArguments, because it may be null.
    return ExportPublicKeyText(output, OutputSize(outputSize), *publicKey, certifier);
  });
}

int Crypt_ExportPublicKeyToFile(const char* path, const CryptKeyHandle* publicKey, const CryptKeyHandle* certifier) {
  return Guarded([&] {
    RequireArguments(path, publicKey);
    return StorePublicKey(path, *publicKey, certifier);
  });
}

}  // extern "C"
