/*
 * Builds the limits of an exchange from environment variables; a missing or rejected value leaves
 * the default in place. ForDownloads starts from the result of FromEnvironment and overrides part
 * of it. The request's destructor, also here, wipes its header lines and proxy password.
 */
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "driver/http/http_transport.h"
#include "driver/support/secure_wipe.h"

namespace halcyra {
namespace {

// A whole number in 1 … limit, or nothing.
std::optional<long> PositiveWhole(const char* variable, long limit) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale error would reject
  // a good number.
  errno = 0;
  long number = std::strtol(text, &end, 10);
  // The whole text must be the number: "30s" stops at "s" and is refused, not read as 30.
  if (*end != '\0' || errno != 0 || number <= 0 || number > limit) return std::nullopt;
  return number;
}

constexpr long kDaySeconds = 24 * 3600;
constexpr long kMaxBodyMegabytes = 4096;
constexpr long kMaxSpeed = 1024L * 1024 * 1024;
constexpr std::chrono::minutes kDownloadBudget{30};
constexpr size_t kDownloadChunk = 1024;

std::optional<std::chrono::seconds> Seconds(const char* variable) {
  if (auto seconds = PositiveWhole(variable, kDaySeconds)) return std::chrono::seconds(*seconds);
  return std::nullopt;
}

}  // namespace

TransportSettings TransportSettings::FromEnvironment() {
  TransportSettings settings;
  if (auto seconds = Seconds("HALCYRA_HTTP_CONNECT_TIMEOUT")) settings.connect_timeout = *seconds;
  if (auto seconds = Seconds("HALCYRA_HTTP_RECEIVE_TIMEOUT")) settings.receive_timeout = *seconds;
  // Must follow the receive time-out's override, so that the speed window takes the overridden
  // value.
  settings.speed_window = settings.receive_timeout;
  if (auto seconds = Seconds(kTotalTimeoutVariable)) settings.transfer_budget = *seconds;
  if (auto speed = PositiveWhole(kMinSpeedVariable, kMaxSpeed)) settings.min_speed = static_cast<size_t>(*speed);
  if (auto megabytes = PositiveWhole("HALCYRA_HTTP_MAX_BODY_MB", kMaxBodyMegabytes)) {
    settings.max_body_bytes = static_cast<size_t>(*megabytes) * 1024 * 1024;
  }
  if (const char* bundle = std::getenv("HALCYRA_CA_BUNDLE")) settings.extra_ca_bundle = bundle;
  return settings;
}

TransportSettings TransportSettings::ForDownloads(size_t max_body_bytes) {
  TransportSettings settings = FromEnvironment();
  settings.max_body_bytes = max_body_bytes;
  // Replaces the budget FromEnvironment read: without its own variable a download gets 30 minutes,
  // even when kTotalTimeoutVariable is set.
  settings.transfer_budget = Seconds(kCatalogTotalTimeoutVariable).value_or(kDownloadBudget);
  settings.budget_variable = kCatalogTotalTimeoutVariable;
  settings.receive_chunk = kDownloadChunk;
  return settings;
}

TransportRequest::~TransportRequest() {
  for (std::string& line : header_lines) WipeString(line);
  WipeString(proxy_password);
}

}  // namespace halcyra
