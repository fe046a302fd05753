#include "tools/gateway-emulator/tls.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace halcyra::emulator {
namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("TLS certificate: " + what);
}

// The certificate is passed as both issuer and subject because it signs itself. Its public key
// must already be set, since the "hash" key identifier is computed from it. X509_add_ext stores a
// copy, so the extension is freed here.
void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

struct FileClose {
  // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
  // fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

TlsIdentity TlsIdentity::MakeSelfSigned(const std::string& common_name) {
  TlsIdentity identity;
  identity.key.reset(EVP_EC_gen("P-256"));
  Check(identity.key != nullptr, "key generation");
  identity.certificate.reset(X509_new());
  X509* cert = identity.certificate.get();
  Check(cert != nullptr, "X509_new");
  X509_set_version(cert, X509_VERSION_3);
  // A random serial: two certificates of one issuer name must not share one.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
  Check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
  Check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr, "serial");
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, identity.key.get());
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_subject_key_identifier, "hash");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Check(X509_sign(cert, identity.key.get(), EVP_sha256()) > 0, "signing");
  return identity;
}

TlsIdentity TlsIdentity::Load(const std::string& certificate_file, const std::string& key_file) {
  TlsIdentity identity;
  std::unique_ptr<std::FILE, FileClose> cert_in(std::fopen(certificate_file.c_str(), "r"));
  Check(cert_in != nullptr, "cannot open '" + certificate_file + "'");
  identity.certificate.reset(PEM_read_X509(cert_in.get(), nullptr, nullptr, nullptr));
  Check(identity.certificate != nullptr, "'" + certificate_file + "' holds no PEM certificate");
  std::unique_ptr<std::FILE, FileClose> key_in(std::fopen(key_file.c_str(), "r"));
  Check(key_in != nullptr, "cannot open '" + key_file + "'");
  identity.key.reset(PEM_read_PrivateKey(key_in.get(), nullptr, nullptr, nullptr));
  Check(identity.key != nullptr, "'" + key_file + "' holds no unencrypted PEM private key");
  // Finds a mismatched pair of files at load time instead of during a client's handshake.
  Check(X509_check_private_key(identity.certificate.get(), identity.key.get()) == 1,
        "the key does not belong to the certificate");
  return identity;
}

std::string TlsIdentity::CertificatePem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  Check(bio && PEM_write_bio_X509(bio.get(), certificate.get()) == 1, "PEM");
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  // The data pointer refers to memory owned by the BIO, so the text is copied before the BIO is
  // freed.
  return std::string(data, static_cast<size_t>(length));
}

}  // namespace halcyra::emulator
