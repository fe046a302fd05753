#pragma once
// A throw-away certificate for 127.0.0.1 and localhost, made for a test's loopback HTTPS server.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace halcyra::testing {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct SelfSignedCertificate {
  std::unique_ptr<EVP_PKEY, KeyDeleter> key;
  std::unique_ptr<X509, X509Deleter> certificate;

  static SelfSignedCertificate Make();
  // Writes the certificate as PEM, to be trusted as a CA bundle.
  void WritePem(const std::string& path) const;
};

}  // namespace halcyra::testing
