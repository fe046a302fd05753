/*
 * Generates RSA key pairs through the library and mirrors each into an OpenSSL key, so that a test
 * can compare two implementations on the same key. KeysOfSize is the way in: the first request for
 * a size starts the library if needed, generates the pair, exports its secret half and rebuilds it
 * in OpenSSL, and later requests share the result. The remaining functions are reference ciphers
 * and byte conversions that keep no state of their own. Failures throw, except in OpenSslDecrypt,
 * which returns an empty optional.
 */
#include "tests/libvesk_message/message_keys.h"

#include "libvesk/src/core/key_record.h"
#include "libvesk/src/engine/engine_table.h"

#include <gcrypt.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace vesk::test {

namespace {

// The free function is a template argument, so the smart pointers below carry no function pointer
// and need none when they are made.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

Bignum ToBignum(const uint8_t* bytes, size_t size) { return Bignum(BN_bin2bn(bytes, static_cast<int>(size), nullptr)); }

// n, e and d of the library's key, as OpenSSL's key object.
EVP_PKEY* OpenSslKeyOf(const CryptKeyHandle& secret) {
  KeyRecord record{};
  if (Engines()[CRYPT_ENGINE_SOFTWARE].export_secret(record, secret) != 0) {
    throw std::runtime_error("export_secret");
  }
  // The whole fixed-size field is read as one big-endian number, so zero bytes in front of a
  // shorter value do not change it.
  Bignum n = ToBignum(record.n, sizeof record.n);
  Bignum e = ToBignum(record.e, sizeof record.e);
  Bignum d = ToBignum(record.d, sizeof record.d);
  ParamBuilder builder(OSSL_PARAM_BLD_new());
  // The builder keeps only references to n, e and d until OSSL_PARAM_BLD_to_param copies them, so
  // the three must outlive that call.
  OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
  OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
  OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, d.get());
  Params params(OSSL_PARAM_BLD_to_param(builder.get()));
  KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    throw std::runtime_error("EVP_PKEY_fromdata");
  }
  // The caller owns the returned key; Generate puts it straight into the smart pointer.
  return key;
}

std::unique_ptr<MessageKeys> Generate(int bits) {
  // A test may have started the library already, so it is initialised only when engine 0 is not
  // present.
  if (Crypt_Ctrl_Null(CRYPT_ENGINE_SOFTWARE, CRYPT_CTRL_PRESENT) != 1) Crypt_Initialize();
  // Made on the heap because MessageKeys cannot be copied or moved. If a later step throws, its
  // destructor closes both handles.
  auto made = std::make_unique<MessageKeys>();
  MessageKeys& keys = *made;
  if (Crypt_GenKey2(CRYPT_ENGINE_SOFTWARE, static_cast<uint32_t>(bits), "message test", &keys.secret, &keys.open,
                    bits) != 0) {
    throw std::runtime_error("Crypt_GenKey2");
  }
  keys.openssl.reset(OpenSslKeyOf(keys.secret));
  // Rounds up to whole bytes: 512 bits give 519 / 8 = 64, and 1023 bits give 1030 / 8 = 128.
  keys.blockBytes = static_cast<size_t>(bits + 7) / 8;
  return made;
}

}  // namespace

const MessageKeys& KeysOfSize(int bits) {
  static std::map<int, std::unique_ptr<MessageKeys>> made;
  auto found = made.find(bits);
  // Generate runs before anything is stored, so a failure leaves no entry and the next call tries
  // again. The map holds pointers, and a returned reference stays valid as more sizes are added.
  if (found == made.end()) found = made.emplace(bits, Generate(bits)).first;
  return *found->second;
}

Bytes OpenSslEncrypt(const MessageKeys& keys, const Bytes& plain) {
  KeyContext context(EVP_PKEY_CTX_new(keys.openssl.get(), nullptr));
  size_t length = keys.blockBytes;
  Bytes cipher(length);
  if (EVP_PKEY_encrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_encrypt(context.get(), cipher.data(), &length, plain.data(), plain.size()) != 1) {
    throw std::runtime_error("EVP_PKEY_encrypt");
  }
  // The length went in as the room available and came back as the bytes written.
  cipher.resize(length);
  return cipher;
}

std::optional<Bytes> OpenSslDecrypt(const MessageKeys& keys, Bytes cipher) {
  // This check has to come before the padding, as the subtraction would wrap for a longer block.
  // With k = 64, a 63-byte block gets one zero in front.
  if (cipher.size() > keys.blockBytes) return std::nullopt;
  cipher.insert(cipher.begin(), keys.blockBytes - cipher.size(), 0);
  KeyContext context(EVP_PKEY_CTX_new(keys.openssl.get(), nullptr));
  size_t length = keys.blockBytes;
  Bytes plain(length);
  if (EVP_PKEY_decrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_decrypt(context.get(), plain.data(), &length, cipher.data(), cipher.size()) != 1) {
    return std::nullopt;
  }
  plain.resize(length);
  return plain;
}

Bytes GcryptIdeaCfb(const Bytes& key, Bytes data, bool encrypt) {
  // libgcrypt wants this call before any other use; it returns null when the library is older than
  // the header.
  if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt");
  gcry_cipher_hd_t handle = nullptr;
  const uint8_t iv[8] = {};
  if (gcry_cipher_open(&handle, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_CFB, 0) != 0) {
    throw std::runtime_error("gcry_cipher_open");
  }
  // Closes the cipher on each way out from here, the throw below included.
  std::unique_ptr<gcry_cipher_handle, Deleter<gcry_cipher_handle, gcry_cipher_close>> owner(handle);
  // The chain stops at the first failing step and leaves only 0 or 1, so the status says whether
  // something failed but not what. A null input of length 0 makes libgcrypt work in place on data.
  const gcry_error_t status = gcry_cipher_setkey(handle, key.data(), key.size()) ||
                              gcry_cipher_setiv(handle, iv, sizeof iv) ||
                              (encrypt ? gcry_cipher_encrypt(handle, data.data(), data.size(), nullptr, 0)
                                       : gcry_cipher_decrypt(handle, data.data(), data.size(), nullptr, 0));
  if (status != 0) throw std::runtime_error("libgcrypt IDEA CFB");
  return data;
}

std::string Hex(const Bytes& bytes, bool upperCase) {
  std::string text;
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, upperCase ? "%02X" : "%02x", b);
    text += pair;
  }
  return text;
}

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  // Reads whole pairs only, so the last digit of an odd-length text is dropped: "ABC" gives the
  // one byte AB. A pair that does not start with a hex digit makes stoul throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

Bytes DropLeadingZeros(Bytes bytes) {
  size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
  // Only the zeros in front go: 0, 0, 5, 0 becomes 5, 0, and a value of nothing but zeros becomes
  // empty.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(zeros));
  return bytes;
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace vesk::test
