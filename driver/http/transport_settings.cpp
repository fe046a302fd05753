#include <cstdlib>
#include <optional>
#include <string_view>

#include "driver/http/http_transport.h"
#include "driver/http/secret_text.h"

namespace halcyra {
namespace {

// Whole seconds above 0, or nothing.
std::optional<long> PositiveSeconds(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds <= 0 || seconds > 24 * 3600) return std::nullopt;
  return seconds;
}

}  // namespace

TransportSettings TransportSettings::FromEnvironment() {
  TransportSettings settings;
  if (auto seconds = PositiveSeconds("HALCYRA_HTTP_CONNECT_TIMEOUT")) {
    settings.connect_timeout = std::chrono::seconds(*seconds);
  }
  if (auto seconds = PositiveSeconds("HALCYRA_HTTP_RECEIVE_TIMEOUT")) {
    settings.receive_timeout = std::chrono::seconds(*seconds);
  }
  if (const char* bundle = std::getenv("HALCYRA_CA_BUNDLE")) settings.extra_ca_bundle = bundle;
  return settings;
}

TransportRequest::~TransportRequest() {
  for (std::string& line : header_lines) WipeString(line);
  WipeString(proxy_password);
}

}  // namespace halcyra
