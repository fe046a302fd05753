#include "tools/gateway-emulator/sessions.h"

#include <algorithm>
#include <ctime>

namespace halcyra::emulator {
namespace {

constexpr std::chrono::hours kCheckLifetime{1};
// Entries are not removed by this class, so the limit counts all sessions opened during the
// store's lifetime.
constexpr size_t kMaxSessions = 100000;

std::string AmountText(int64_t value) {
  std::string text = std::to_string(value / 10000);
  if (int64_t fraction = value % 10000; fraction != 0) {
    // Adding 10000 keeps the fraction's leading zeros. For 10500 the whole part is 1 and the
    // fraction 500; 10500 without its first digit is "0500", trimmed to "05", giving "1.05".
    std::string digits = std::to_string(fraction + 10000).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// A property both requests of the provider carry must keep its value from check to payment;
// one that only the check (or only the payment) carries is that request's own.
std::optional<Rejection> CompareWithCheck(const Provider& provider, const ProviderRequest& checked,
                                          const ProviderRequest& payment) {
  const auto& check_properties = provider.Endpoint(RequestKind::check).properties;
  for (const auto& property : provider.Endpoint(RequestKind::payment).properties) {
    const bool shared = std::any_of(check_properties.begin(), check_properties.end(),
                                    [&](const RequestProperty& p) { return p.name == property.name; });
    if (shared && FieldValue(payment.properties, property.name) != FieldValue(checked.properties, property.name)) {
      return Rejection{MismatchCode(provider, property.name), property.name + " differs from the check's"};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rejection> SessionStore::Check(const std::string& session, const Provider& provider,
                                             const ProviderRequest& request) {
  std::lock_guard lock(mutex_);
  if (sessions_.contains(session)) return Rejection{1, "session " + session + " exists"};
  if (sessions_.size() >= kMaxSessions) return Rejection{48, "session table full"};
  PaymentSession entry;
  entry.provider_id = provider.id;
  entry.checked = request;
  entry.checked_at = std::chrono::steady_clock::now();
  sessions_.emplace(session, std::move(entry));
  return std::nullopt;
}

std::optional<Rejection> SessionStore::Pay(const std::string& session, const Provider& provider,
                                           const ProviderRequest& request, std::string& transaction_id,
                                           std::string& date) {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(session);
  if (found == sessions_.end()) return Rejection{11, "no session " + session};
  PaymentSession& entry = found->second;
  if (entry.provider_id != provider.id) {
    return Rejection{37, "session " + session + " was checked for provider " + entry.provider_id};
  }
  if (entry.state != kStateChecked) return Rejection{36, "session " + session + " is already paid"};
  if (std::chrono::steady_clock::now() - entry.checked_at > kCheckLifetime) {
    return Rejection{38, "session " + session + " was checked over an hour ago"};
  }
  if (request.amount != entry.checked.amount) {
    return Rejection{
        18, "AMOUNT " + AmountText(request.amount) + " differs from the check's " + AmountText(entry.checked.amount)};
  }
  if (request.amount_all != entry.checked.amount_all) {
    return Rejection{85, "AMOUNT_ALL " + AmountText(request.amount_all) + " differs from the check's " +
                             AmountText(entry.checked.amount_all)};
  }
  if (auto rejection = CompareWithCheck(provider, entry.checked, request)) return rejection;
  if (next_transaction_ == 0) next_transaction_ = static_cast<uint64_t>(std::time(nullptr)) % 100000000 * 10;
  entry.transaction_id = std::to_string(4000000000ULL + next_transaction_++);
  entry.paid_date = GatewayDate();
  entry.paid_at = std::chrono::steady_clock::now();
  entry.state = kStateInProgress;
  Settle(entry);
  transaction_id = entry.transaction_id;
  date = entry.paid_date;
  return std::nullopt;
}

std::optional<Rejection> SessionStore::Status(const std::string& session, const Provider& provider,
                                              PaymentSession& out) {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(session);
  if (found == sessions_.end()) return Rejection{11, "no session " + session};
  if (found->second.provider_id != provider.id) {
    return Rejection{37, "session " + session + " belongs to provider " + found->second.provider_id};
  }
  Settle(found->second);
  out = found->second;
  return std::nullopt;
}

// Call with mutex_ held, since it may change a stored entry. Entries in other states are left
// alone, so repeated calls do no harm.
void SessionStore::Settle(PaymentSession& session) const {
  if (session.state == kStateInProgress && std::chrono::steady_clock::now() - session.paid_at >= settle_) {
    session.state = kStateDone;
  }
}

nlohmann::json SessionStore::ToJson() {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (auto& [id, session] : sessions_) {
    Settle(session);
    nlohmann::json properties = nlohmann::json::array();
    // Each property becomes a two-element array, name then value, which keeps the order sent.
    for (const auto& field : session.checked.properties) properties.push_back({field.name, field.value});
    list.push_back({{"session", id},
                    {"provider", session.provider_id},
                    {"amount", AmountText(session.checked.amount)},
                    {"amount_all", AmountText(session.checked.amount_all)},
                    {"properties", properties},
                    {"result", session.state},
                    {"transid", session.transaction_id}});
  }
  return list;
}

}  // namespace halcyra::emulator
