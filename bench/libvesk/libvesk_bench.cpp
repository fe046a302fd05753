// The library as the driver uses it: Crypt_Sign and Crypt_Verify of a gateway-sized message,
// beside OpenSSL, libgcrypt and Nettle signing and verifying the same bytes with the same key
// (PKCS#1 v1.5, SHA-256, hashing included).
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <gmp.h>
#include <nettle/knuth-lfib.h>
#include <nettle/rsa.h>
#include <nettle/sha2.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "bench/vesk_kernel_choice.h"
#include "libvesk/include/vesk.h"
#include "tests/libvesk/test_keys.h"

namespace vesk::test {
namespace {

// About what a payment request holds: point codes, date, session, amounts, provider fields.
const std::string kMessage = [] {
  std::string text =
      "SD=1234\r\nAP=5678\r\nOP=9\r\nDATE=15.12.2026 10:20:30\r\nSESSION=2026121510203012345\r\n"
      "NUMBER=9161234567\r\nACCOUNT=\r\nAMOUNT=150.00\r\nAMOUNT_ALL=152.25\r\nCOMMENT=";
  // The literal is 150 bytes long, so this adds 150 x's to the last field and the message is
  // exactly 300 bytes for each library.
  text.resize(300, 'x');
  return text;
}();

// Nettle's key pair, filled from OpenSSL's numbers.
struct NettleKey {
  // The key structs hold GMP integers, which must be initialised before ToNettle writes numbers
  // into them and cleared once at the end.
  NettleKey() {
    rsa_public_key_init(&pub);
    rsa_private_key_init(&priv);
  }
  ~NettleKey() {
    rsa_public_key_clear(&pub);
    rsa_private_key_clear(&priv);
  }
  // A copy would share the GMP limb pointers, and both destructors would free them. With no move
  // either, a KeyPair has to be built where it stays.
  NettleKey(const NettleKey&) = delete;
  NettleKey& operator=(const NettleKey&) = delete;
  rsa_public_key pub;
  rsa_private_key priv;
};

// One RSA key in the form each library takes, so that the timings differ by library and not by
// key.
struct KeyPair {
  EvpKey openssl{nullptr, EVP_PKEY_free};
  CryptKeyHandle secret{};
  CryptKeyHandle pub{};
  gcry_sexp_t gcryptSecret = nullptr;
  gcry_sexp_t gcryptPublic = nullptr;
  NettleKey nettle;
};

// One RSA parameter of OpenSSL's key as hexadecimal digits.
std::string HexParameter(EVP_PKEY* key, const char* name) {
  // Starting from null makes OpenSSL allocate the number, which is then this function's to free.
  BIGNUM* value = nullptr;
  EVP_PKEY_get_bn_param(key, name, &value);
  char* hex = BN_bn2hex(value);
  std::string text = hex;
  // The digits come from OpenSSL's allocator and must go back to it; text already holds its own
  // copy.
  OPENSSL_free(hex);
  BN_free(value);
  return text;
}

// Carries the key over as hexadecimal text, since a BIGNUM and a GMP integer share no type. The
// CRT parts are copied as they are, because both libraries order p and q alike.
void ToNettle(EVP_PKEY* key, NettleKey& nettle) {
  // An mpz_t parameter is really a pointer, so the write lands in the key struct itself. The
  // temporary string lives until mpz_set_str returns.
  const auto set = [&](mpz_t target, const char* name) { mpz_set_str(target, HexParameter(key, name).c_str(), 16); };
  set(nettle.pub.n, OSSL_PKEY_PARAM_RSA_N);
  set(nettle.pub.e, OSSL_PKEY_PARAM_RSA_E);
  set(nettle.priv.d, OSSL_PKEY_PARAM_RSA_D);
  set(nettle.priv.p, OSSL_PKEY_PARAM_RSA_FACTOR1);
  set(nettle.priv.q, OSSL_PKEY_PARAM_RSA_FACTOR2);
  set(nettle.priv.a, OSSL_PKEY_PARAM_RSA_EXPONENT1);
  set(nettle.priv.b, OSSL_PKEY_PARAM_RSA_EXPONENT2);
  set(nettle.priv.c, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);  // q^-1 mod p, as Nettle's c
  // Prepare works out the key's size in bytes from the numbers, so it has to follow the set calls;
  // signing and verifying rely on that size.
  rsa_public_key_prepare(&nettle.pub);
  rsa_private_key_prepare(&nettle.priv);
}

// libgcrypt wants u = p^-1 mod q: OpenSSL's primes go in swapped, its q^-1 mod p is that u.
void ToGcrypt(EVP_PKEY* key, gcry_sexp_t& secret, gcry_sexp_t& pub) {
  const auto mpi = [&](const char* name) {
    gcry_mpi_t value = nullptr;
    // A length of 0 is what the hexadecimal format calls for: the digits are read up to the
    // terminating zero.
    gcry_mpi_scan(&value, GCRYMPI_FMT_HEX, HexParameter(key, name).c_str(), 0, nullptr);
    return value;
  };
  gcry_mpi_t n = mpi(OSSL_PKEY_PARAM_RSA_N), e = mpi(OSSL_PKEY_PARAM_RSA_E), d = mpi(OSSL_PKEY_PARAM_RSA_D);
  // With small numbers: for OpenSSL's p = 7 and q = 5 the coefficient is 3, as 5 * 3 = 15 = 1 mod
  // 7. Passed on as p = 5, q = 7, u = 3, it is p^-1 mod q. The swap leaves n, e and d untouched.
  gcry_mpi_t p = mpi(OSSL_PKEY_PARAM_RSA_FACTOR2), q = mpi(OSSL_PKEY_PARAM_RSA_FACTOR1);
  gcry_mpi_t u = mpi(OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
  gcry_sexp_build(&secret, nullptr, "(private-key (rsa (n %m) (e %m) (d %m) (p %m) (q %m) (u %m)))", n, e, d, p, q, u);
  gcry_sexp_build(&pub, nullptr, "(public-key (rsa (n %m) (e %m)))", n, e);
  // The S-expressions hold their own values by now, so the numbers can be released.
  for (gcry_mpi_t value : {n, e, d, p, q, u}) gcry_mpi_release(value);
}

// Makes the key of a size on first request and returns the same one afterwards, however often the
// benchmark functions are called. References stay valid because a std::map does not move its
// elements when it grows. The map is not locked, which suits the registrations below: none asks
// for threads.
const KeyPair& KeysOfSize(unsigned bits) {
  static std::map<unsigned, KeyPair> keys;
  // Builds the pair in place, as it can be neither copied nor moved; inserted is true only for a
  // size not seen before.
  auto [it, inserted] = keys.try_emplace(bits);
  if (inserted) {
    KeyPair& pair = it->second;
    pair.openssl = GenerateOpenSslKey(bits);
    const KeyRecord record = RecordFromOpenSsl(pair.openssl.get(), 0);
    OpenOnEngine0(record, CRYPT_KEY_SECRET, 1, "bench", pair.secret);
    OpenOnEngine0(record, CRYPT_KEY_PUBLIC, 1, "bench", pair.pub);
    ToGcrypt(pair.openssl.get(), pair.gcryptSecret, pair.gcryptPublic);
    ToNettle(pair.openssl.get(), pair.nettle);
  }
  return it->second;
}

std::string VeskSign(const KeyPair& keys) {
  std::string document(4096, '\0');
  const int written = Crypt_Sign(kMessage.data(), static_cast<int>(kMessage.size()), document.data(),
                                 static_cast<int>(document.size()), &keys.secret);
  // A zero or negative result becomes an empty string, which SignVesk tests for. Without the
  // check, -1 cast to size_t would ask for an enormous string.
  document.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return document;
}

std::string OpenSslSign(const KeyPair& keys) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, keys.openssl.get());
  // With a null buffer this call only reports the largest signature size; the second call signs.
  EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(kMessage.data()),
                 kMessage.size());
  std::string signature(length, '\0');
  EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(kMessage.data()), kMessage.size());
  // The second call set length to the bytes really written: 256 for a 2048-bit key.
  signature.resize(length);
  return signature;
}

void SignVesk(benchmark::State& state, unsigned bits) {
  // Fetched before the loop, so that key generation stays out of the timing.
  const KeyPair& keys = KeysOfSize(bits);
  for (auto _ : state) {
    // RatioReporter takes no time from an iteration run marked as failed.
    if (VeskSign(keys).empty()) state.SkipWithError("Crypt_Sign failed");
  }
}

void SignOpenSsl(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  for (auto _ : state) benchmark::DoNotOptimize(OpenSslSign(keys));
}

void VerifyVesk(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  const std::string document = VeskSign(keys);
  for (auto _ : state) {
    if (Crypt_Verify(document.data(), static_cast<int>(document.size()), nullptr, nullptr, &keys.pub) != 0) {
      state.SkipWithError("Crypt_Verify failed");
    }
  }
}

void VerifyOpenSsl(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  const std::string signature = OpenSslSign(keys);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  for (auto _ : state) {
    // The one-shot verify finishes the operation, so the reused context is set up again for each
    // pass.
    EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, keys.openssl.get());
    // Only 1 means a valid signature; a mismatch gives 0 and other errors may be negative, so a
    // plain truth test would not do.
    if (EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(kMessage.data()), kMessage.size()) != 1) {
      state.SkipWithError("OpenSSL verify failed");
    }
  }
}

// libgcrypt: the digest by gcry_md_hash_buffer, then a PKCS#1 v1.5 data S-expression.
gcry_sexp_t GcryptData() {
  uint8_t digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, kMessage.data(), kMessage.size());
  gcry_sexp_t data = nullptr;
  // %b reads an int length and then a pointer from the variable arguments, hence the conversion
  // from size_t.
  gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash sha256 %b))", int(sizeof(digest)), digest);
  return data;
}

void SignGcrypt(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  for (auto _ : state) {
    gcry_sexp_t data = GcryptData();
    gcry_sexp_t signature = nullptr;
    if (gcry_pk_sign(&signature, data, keys.gcryptSecret) != 0) state.SkipWithError("gcry_pk_sign failed");
    // Each signature is a newly allocated S-expression, so its release belongs to the timed work.
    gcry_sexp_release(signature);
    gcry_sexp_release(data);
  }
}

void VerifyGcrypt(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  gcry_sexp_t signData = GcryptData();
  gcry_sexp_t signature = nullptr;
  gcry_pk_sign(&signature, signData, keys.gcryptSecret);
  gcry_sexp_release(signData);
  for (auto _ : state) {
    // Rebuilt on each pass so that hashing the message is timed, as it is for the other libraries.
    gcry_sexp_t data = GcryptData();
    if (gcry_pk_verify(signature, data, keys.gcryptPublic) != 0) state.SkipWithError("gcry_pk_verify failed");
    gcry_sexp_release(data);
  }
  gcry_sexp_release(signature);
}

// Nettle: the timing-resistant signature (blinded, side-channel silent GMP functions).
void SignNettle(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  knuth_lfib_ctx random;
  // The fixed seed gives the blinding the same sequence of numbers in each call.
  knuth_lfib_init(&random, 4711);
  mpz_t signature;
  mpz_init(signature);
  for (auto _ : state) {
    sha256_ctx hash;
    sha256_init(&hash);
    sha256_update(&hash, kMessage.size(), reinterpret_cast<const uint8_t*>(kMessage.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&hash, sizeof(digest), digest);
    // This function takes a finished digest, not a hash context, and needs the public key for the
    // blinding. The cast bridges the generator's typed context and the void pointer in Nettle's
    // callback type.
    if (!rsa_sha256_sign_digest_tr(&keys.nettle.pub, &keys.nettle.priv, &random,
                                   reinterpret_cast<nettle_random_func*>(knuth_lfib_random), digest, signature)) {
      state.SkipWithError("rsa_sha256_sign_digest_tr failed");
    }
  }
  mpz_clear(signature);
}

void VerifyNettle(benchmark::State& state, unsigned bits) {
  const KeyPair& keys = KeysOfSize(bits);
  mpz_t signature;
  mpz_init(signature);
  {
    sha256_ctx hash;
    sha256_init(&hash);
    sha256_update(&hash, kMessage.size(), reinterpret_cast<const uint8_t*>(kMessage.data()));
    // Preparation only, outside the timing, so the plain signing function serves here; it yields
    // the same PKCS#1 v1.5 signature.
    rsa_sha256_sign(&keys.nettle.priv, &hash, signature);
  }
  for (auto _ : state) {
    sha256_ctx hash;
    sha256_init(&hash);
    sha256_update(&hash, kMessage.size(), reinterpret_cast<const uint8_t*>(kMessage.data()));
    if (!rsa_sha256_verify(&keys.nettle.pub, &hash, signature)) state.SkipWithError("rsa_sha256_verify failed");
  }
  mpz_clear(signature);
}

// The second argument becomes the name's suffix, and RatioReporter pairs by name: in SignVesk/1024
// it replaces "Vesk/" with "OpenSsl/" and looks up SignOpenSsl/1024.
BENCHMARK_CAPTURE(SignVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyVesk, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyOpenSsl, 1024, 1024u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyVesk, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyOpenSsl, 2048, 2048u)->Unit(benchmark::kMicrosecond);
// libgcrypt and Nettle run at 2048 bits only, so the 1024-bit rows show a ratio to OpenSSL alone.
BENCHMARK_CAPTURE(SignGcrypt, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyGcrypt, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SignNettle, 2048, 2048u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VerifyNettle, 2048, 2048u)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::test

int main(int argc, char** argv) {
  // libgcrypt wants this call before its others, and secure memory has to be switched off before
  // initialisation is declared finished.
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  Crypt_Initialize();
  // The other libraries are called with SHA-256 by name; here the choice is made once, before any
  // signing.
  Crypt_SetHashAlg(CRYPT_HASH_SHA256);
  if (!bench::ChooseVeskKernel(argc, argv)) return 2;
  bench::RatioReporter reporter("Vesk", {"OpenSsl", "Gcrypt", "Nettle"}, "libvesk / OpenSSL, libgcrypt, Nettle");
  bench::RunInterleaved(argc, argv, reporter);
  Crypt_Done();
  return 0;
}
