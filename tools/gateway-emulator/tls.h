#pragma once
// TLS identities of the HTTPS side: the published certificate (made here or given) and an
// impostor that no client trusts, for the untrusted-certificate fault.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace halcyra::emulator {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

struct TlsIdentity {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, X509Free> certificate;

  // A self-signed certificate for 127.0.0.1 and localhost, good for a day, usable as its own CA.
  static TlsIdentity MakeSelfSigned(const std::string& common_name);
  // A PEM certificate and its PEM private key. Throws std::runtime_error.
  static TlsIdentity Load(const std::string& certificate_file, const std::string& key_file);
  std::string CertificatePem() const;
};

}  // namespace halcyra::emulator
