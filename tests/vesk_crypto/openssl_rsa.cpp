/*
 * Moves RSA keys between OpenSSL's EVP_PKEY and the fixed-width big-endian arrays of
 * RsaPrivateKey, and runs sign, recover, encrypt and decrypt through one shared helper. Failures
 * take two routes: key handling, digests and random bytes throw through Check, while the four RSA
 * operations return an empty vector, so that a refusal can be compared like any other result.
 * OpenSSL objects sit in unique_ptrs, so a throwing Check still releases them.
 */
#include "tests/vesk_crypto/openssl_rsa.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstring>
#include <stdexcept>

namespace vesk::test {
namespace {

// Clears the number's memory before freeing it, since private exponents and primes pass through
// this type too.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct CtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Writes one key number right-aligned into size bytes, with zeros in front. Because raw starts
// null, OpenSSL allocates the BIGNUM and the caller owns it, hence the Bn. BN_bn2binpad returns -1
// when the number needs more than size bytes, so an oversized number throws, with the parameter
// name as the message, and is not cut short.
void ReadParam(EVP_PKEY* key, const char* name, uint8_t* out, size_t size) {
  BIGNUM* raw = nullptr;
  Check(EVP_PKEY_get_bn_param(key, name, &raw) == 1, name);
  Bn bn(raw);
  Check(BN_bn2binpad(bn.get(), out, int(size)) == int(size), name);
}

Bn FromBytes(const uint8_t* bytes, size_t size) { return Bn(BN_bin2bn(bytes, int(size), nullptr)); }

using Operation = int (*)(EVP_PKEY_CTX*, unsigned char*, size_t*, const unsigned char*, size_t);
using Init = int (*)(EVP_PKEY_CTX*);

// The padding can only be set after init, which ties the context to one operation. The first op
// call, with a null output, asks for the largest possible size; the second does the work and sets
// len to the real size, which is smaller than the modulus once padding has been stripped, hence
// the resize.
Bytes Run(EVP_PKEY* key, Init init, Operation op, const Bytes& in, int padding) {
  Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1) return {};
  size_t len = 0;
  if (op(ctx.get(), nullptr, &len, in.data(), in.size()) != 1) return {};
  Bytes out(len);
  if (op(ctx.get(), out.data(), &len, in.data(), in.size()) != 1) return {};
  out.resize(len);
  return out;
}

// The buffer takes its size from the digest itself, 16 bytes for MD5 and 32 for SHA-256, so len
// needs no further use.
Bytes Digest(const EVP_MD* md, const Bytes& data) {
  Bytes out(EVP_MD_get_size(md));
  unsigned len = 0;
  Check(EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) == 1, "digest");
  return out;
}

}  // namespace

EvpKey ReadPemKey(const char* pem) {
  // Length -1 makes OpenSSL measure the text with strlen, so pem must end in a NUL. The BIO reads
  // the caller's memory in place, which is fine as parsing ends before the return.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem, -1), BIO_free);
  EvpKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  Check(key != nullptr, "PEM key");
  return key;
}

EvpKey GenerateOpenSslKey(unsigned bits) {
  EvpKey key(EVP_RSA_gen(bits));
  Check(key != nullptr, "OpenSSL key generation");
  return key;
}

// Needs a full private key: a missing CRT value, or a number wider than its field, throws.
RsaPrivateKey ToVeskKey(EVP_PKEY* key) {
  RsaPrivateKey out{};
  out.bits = uint32_t(EVP_PKEY_get_bits(key));
  ReadParam(key, OSSL_PKEY_PARAM_RSA_N, out.modulus, sizeof(out.modulus));
  ReadParam(key, OSSL_PKEY_PARAM_RSA_E, out.publicExponent, sizeof(out.publicExponent));
  ReadParam(key, OSSL_PKEY_PARAM_RSA_D, out.exponent, sizeof(out.exponent));
  ReadParam(key, OSSL_PKEY_PARAM_RSA_FACTOR1, out.prime[0], kRsaMaxPrimeBytes);
  ReadParam(key, OSSL_PKEY_PARAM_RSA_FACTOR2, out.prime[1], kRsaMaxPrimeBytes);
  ReadParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT1, out.primeExponent[0], kRsaMaxPrimeBytes);
  ReadParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT2, out.primeExponent[1], kRsaMaxPrimeBytes);
  ReadParam(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, out.coefficient, kRsaMaxPrimeBytes);
  return out;
}

EvpKey ToOpenSslKey(const RsaPrivateKey& key) {
  const Bn n = FromBytes(key.modulus, sizeof(key.modulus));
  const Bn e = FromBytes(key.publicExponent, sizeof(key.publicExponent));
  const Bn d = FromBytes(key.exponent, sizeof(key.exponent));
  const Bn p = FromBytes(key.prime[0], kRsaMaxPrimeBytes);
  const Bn q = FromBytes(key.prime[1], kRsaMaxPrimeBytes);
  const Bn dp = FromBytes(key.primeExponent[0], kRsaMaxPrimeBytes);
  const Bn dq = FromBytes(key.primeExponent[1], kRsaMaxPrimeBytes);
  const Bn qinv = FromBytes(key.coefficient, kRsaMaxPrimeBytes);
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
  // The builder keeps only pointers to these numbers until OSSL_PARAM_BLD_to_param runs, so all
  // eight must outlive that call.
  Check(OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) &&
            OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get()),
        "key parameters");
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()), OSSL_PARAM_free);
  Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  Check(ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
            EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) == 1,
        "key from data");
  return EvpKey(raw);
}

RsaPublicKey PublicPart(const RsaPrivateKey& key) {
  RsaPublicKey out{};
  out.bits = key.bits;
  std::memcpy(out.modulus, key.modulus, sizeof(out.modulus));
  std::memcpy(out.exponent, key.publicExponent, sizeof(out.exponent));
  return out;
}

// No digest is set on the context, so OpenSSL pads the bytes exactly as given; a caller wanting a
// standard signature passes the whole DigestInfo.
Bytes OpenSslSign(EVP_PKEY* key, const Bytes& data, int padding) {
  return Run(key, EVP_PKEY_sign_init, EVP_PKEY_sign, data, padding);
}

Bytes OpenSslVerifyRecover(EVP_PKEY* key, const Bytes& sig, int padding) {
  return Run(key, EVP_PKEY_verify_recover_init, EVP_PKEY_verify_recover, sig, padding);
}

Bytes OpenSslEncrypt(EVP_PKEY* key, const Bytes& data, int padding) {
  return Run(key, EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, data, padding);
}

Bytes OpenSslDecrypt(EVP_PKEY* key, const Bytes& data, int padding) {
  return Run(key, EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, data, padding);
}

bool OpenSslAcceptsKey(EVP_PKEY* key) {
  Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  return ctx && EVP_PKEY_private_check(ctx.get()) == 1 && EVP_PKEY_pairwise_check(ctx.get()) == 1;
}

Bytes Md5Digest(const Bytes& data) { return Digest(EVP_md5(), data); }
Bytes Sha256Digest(const Bytes& data) { return Digest(EVP_sha256(), data); }

Bytes RandomBytes(size_t len) {
  Bytes out(len);
  Check(RAND_bytes(out.data(), int(len)) == 1, "RAND_bytes");
  return out;
}

}  // namespace vesk::test
