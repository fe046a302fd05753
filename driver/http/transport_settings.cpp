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
  errno = 0;
  long number = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || number <= 0 || number > limit) return std::nullopt;
  return number;
}

constexpr long kDaySeconds = 24 * 3600;
constexpr long kMaxBodyMegabytes = 4096;

}  // namespace

TransportSettings TransportSettings::FromEnvironment() {
  TransportSettings settings;
  if (auto seconds = PositiveWhole("HALCYRA_HTTP_CONNECT_TIMEOUT", kDaySeconds)) {
    settings.connect_timeout = std::chrono::seconds(*seconds);
  }
  if (auto seconds = PositiveWhole("HALCYRA_HTTP_RECEIVE_TIMEOUT", kDaySeconds)) {
    settings.receive_timeout = std::chrono::seconds(*seconds);
  }
  if (auto megabytes = PositiveWhole("HALCYRA_HTTP_MAX_BODY_MB", kMaxBodyMegabytes)) {
    settings.max_body_bytes = static_cast<size_t>(*megabytes) * 1024 * 1024;
  }
  if (const char* bundle = std::getenv("HALCYRA_CA_BUNDLE")) settings.extra_ca_bundle = bundle;
  return settings;
}

TransportRequest::~TransportRequest() {
  for (std::string& line : header_lines) WipeString(line);
  WipeString(proxy_password);
}

}  // namespace halcyra
