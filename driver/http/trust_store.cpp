#include "driver/http/trust_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "driver/http/http_error.h"
#include "driver/support/file_status.h"

namespace halcyra {
namespace {

constexpr const char* kExtraBundleVariable = "HALCYRA_CA_BUNDLE";

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct InfoStackDeleter {
  void operator()(STACK_OF(X509_INFO) * infos) const { sk_X509_INFO_pop_free(infos, X509_INFO_free); }
};

// Adds every certificate of a PEM file to the store. Empty text when at least one was added,
// otherwise why none was.
std::string AddPemCertificates(X509_STORE* store, const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return SystemErrorText(errno);
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_fp(file.get(), BIO_NOCLOSE));
  if (!bio) throw std::bad_alloc();
  std::unique_ptr<STACK_OF(X509_INFO), InfoStackDeleter> infos(
      PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr));
  int added = 0;
  for (int i = 0; infos && i < sk_X509_INFO_num(infos.get()); ++i) {
    X509* certificate = sk_X509_INFO_value(infos.get(), i)->x509;
    if (certificate != nullptr && X509_STORE_add_cert(store, certificate) == 1) ++added;
  }
  // Parse errors stay here: libcurl reads the same thread's error queue for its own messages.
  ERR_clear_error();
  return added > 0 ? std::string() : "в нём нет ни одного сертификата";
}

SharedX509Store BuildTrustStore(const std::string& system_bundle, const std::string& extra_bundle) {
  SharedX509Store store(X509_STORE_new(), X509StoreDeleter());
  if (!store) throw std::bad_alloc();
  // As libcurl sets up its own store: an intermediate in the bundle may end a chain.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
  std::string system_problem = AddPemCertificates(store.get(), system_bundle);
  if (!extra_bundle.empty()) {
    std::string extra_problem = AddPemCertificates(store.get(), extra_bundle);
    if (!extra_problem.empty()) {
      throw HttpError("Файл доверенных сертификатов \"" + extra_bundle + "\" из переменной окружения " +
                      kExtraBundleVariable + " не читается: " + extra_problem);
    }
    return store;  // the system bundle is optional beside it
  }
  if (!system_problem.empty()) {
    throw HttpError("Нет доверенных сертификатов для HTTPS: системный файл \"" + system_bundle +
                    "\" не читается: " + system_problem +
                    ". Установите пакет ca-certificates или укажите файл сертификатов в переменной окружения " +
                    kExtraBundleVariable);
  }
  return store;
}

}  // namespace

SharedX509Store SharedTrustStore(const std::string& system_bundle, const std::string& extra_bundle) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, SharedX509Store> stores;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(system_bundle, extra_bundle);
  auto found = stores.find(key);
  if (found != stores.end()) return found->second;
  // A failure is not kept: a bundle installed later is found by the next exchange.
  SharedX509Store store = BuildTrustStore(system_bundle, extra_bundle);
  stores.emplace(std::move(key), store);
  return store;
}

}  // namespace halcyra
