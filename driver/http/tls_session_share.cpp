#include "driver/http/tls_session_share.h"

#include <map>
#include <memory>
#include <mutex>

namespace halcyra {
namespace {

// One lock for each kind of data libcurl locks in a share.
class SessionShare {
 public:
  SessionShare() : share_(curl_share_init()) {
    if (share_ == nullptr) return;
    if (curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, Lock) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, Unlock) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
      curl_share_cleanup(share_);
      share_ = nullptr;
    }
  }
  ~SessionShare() {
    if (share_ != nullptr) curl_share_cleanup(share_);
  }
  SessionShare(const SessionShare&) = delete;
  SessionShare& operator=(const SessionShare&) = delete;

  CURLSH* get() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
    static_cast<SessionShare*>(user)->locks_[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) noexcept {
    static_cast<SessionShare*>(user)->locks_[Slot(data)].unlock();
  }
  static size_t Slot(curl_lock_data data) {
    return data >= 0 && data < CURL_LOCK_DATA_LAST ? static_cast<size_t>(data) : 0;
  }

  std::mutex locks_[CURL_LOCK_DATA_LAST];
  CURLSH* share_;
};

using Shares = std::map<X509_STORE*, std::unique_ptr<SessionShare>>;

std::mutex gSharesLock;
// Not a static object: an exchange on another thread may still hold a share while the process
// ends. It goes only with ReleaseTlsSessionShares.
Shares* gShares = nullptr;

}  // namespace

CURLSH* TlsSessionShare(X509_STORE* store) {
  std::lock_guard guard(gSharesLock);
  if (gShares == nullptr) gShares = new Shares();
  std::unique_ptr<SessionShare>& share = (*gShares)[store];
  if (!share) share = std::make_unique<SessionShare>();
  return share->get();
}

void ReleaseTlsSessionShares() {
  std::lock_guard guard(gSharesLock);
  delete gShares;
  gShares = nullptr;
}

}  // namespace halcyra
