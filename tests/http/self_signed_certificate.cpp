/*
 * Builds an in-memory P-256 key and an X.509 certificate signed by that same key, then saves the
 * certificate for a client to trust. Make sets the fields and extensions before it signs, because
 * the signature covers them, and returns both objects in owning pointers. WritePem writes the
 * certificate alone, so the private key stays in memory.
 */
#include "tests/http/self_signed_certificate.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace halcyra::testing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate fixture: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Subject and issuer are the same certificate, as it signs itself. The "hash" value is computed
  // from the subject's public key, so X509_set_pubkey must run first.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, "extension");
  // X509_add_ext stores a copy (-1 appends it), so the original still has to be freed here.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

SelfSignedCertificate SelfSignedCertificate::Make() {
  SelfSignedCertificate result;
  result.key.reset(EVP_EC_gen("P-256"));
  Check(result.key != nullptr, "key");
  result.certificate.reset(X509_new());
  X509* cert = result.certificate.get();
  Check(cert != nullptr, "X509_new");
  X509_set_version(cert, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, result.key.get());
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_subject_key_identifier, "hash");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Check(X509_sign(cert, result.key.get(), EVP_sha256()) > 0, "sign");
  return result;
}

void SelfSignedCertificate::WritePem(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  Check(file != nullptr, "open PEM file");
  bool written = PEM_write_X509(file, certificate.get()) == 1;
  std::fclose(file);
  Check(written, "write PEM");
}

}  // namespace halcyra::testing
