#pragma once
// Payment sessions as the gateway keeps them: a check opens one (state 1), the payment in it
// moves it to 3, and it is carried out (7) once the settle time has passed.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/gateway-emulator/provider_check.h"
#include "tools/gateway-emulator/request_check.h"

namespace halcyra::emulator {

inline constexpr int kStateChecked = 1;
inline constexpr int kStateInProgress = 3;
inline constexpr int kStateDone = 7;

struct PaymentSession {
  std::string provider_id;
  ProviderRequest checked;
  int state = kStateChecked;
  std::string transaction_id;
  std::string paid_date;
  std::chrono::steady_clock::time_point checked_at;
  std::chrono::steady_clock::time_point paid_at;
};

class SessionStore {
 public:
  explicit SessionStore(std::chrono::seconds settle) : settle_(settle) {}

  std::optional<Rejection> Check(const std::string& session, const Provider& provider, const ProviderRequest& request);
  // On success the transaction id and the payment's date.
  std::optional<Rejection> Pay(const std::string& session, const Provider& provider, const ProviderRequest& request,
                               std::string& transaction_id, std::string& date);
  // The session as it stands now.
  std::optional<Rejection> Status(const std::string& session, const Provider& provider, PaymentSession& out);

  nlohmann::json ToJson();

 private:
  void Settle(PaymentSession& session) const;

  std::mutex mutex_;
  std::chrono::seconds settle_;
  std::map<std::string, PaymentSession> sessions_;
  uint64_t next_transaction_ = 0;
};

}  // namespace halcyra::emulator
