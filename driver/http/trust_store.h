#pragma once
// The certificates HTTPS exchanges trust: the system's bundle plus the extra bundle named by
// HALCYRA_CA_BUNDLE, parsed once per process into one OpenSSL store that every connection
// shares (parsing the system bundle costs tens of milliseconds, an exchange a few).
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace halcyra {

struct X509StoreDeleter {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
using SharedX509Store = std::shared_ptr<X509_STORE>;

// The system bundle libcurl itself would use ("/etc/ssl/certs/ca-certificates.crt" on Debian).
std::string DefaultSystemCaBundle();

// The store for this pair of files, read on first use and kept for the rest of the process.
// A missing or unreadable system bundle is passed over when an extra bundle is named; an extra
// bundle that cannot be read, or no certificates at all, raise HttpError with a text that names
// the file and the variable.
SharedX509Store SharedTrustStore(const std::string& system_bundle, const std::string& extra_bundle);

}  // namespace halcyra
