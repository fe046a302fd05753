#include "driver/gateway/gateway_hosts.h"

#include <cstdlib>
#include <string_view>

namespace halcyra {
namespace {

bool IsHostChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
}

bool IsPort(std::string_view text) {
  // The limit of five digits keeps the sum small, at most 99999, before the range check. "0" and
  // "70000" are refused, while "08080" counts as 8080.
  if (text.empty() || text.size() > 5) return false;
  long port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

bool IsHostWithPort(std::string_view text) {
  // Splits at the first colon, so "gate:8443" is host "gate" with port 8443. "gate:" fails on its
  // empty port, and "a:1:2" fails because the port text still contains a colon.
  size_t colon = text.find(':');
  std::string_view host = text.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!IsHostChar(c)) return false;
  }
  return colon == std::string_view::npos || IsPort(text.substr(colon + 1));
}

}  // namespace

std::string ConfiguredHost(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // The null test comes first because a string_view cannot be made from a null pointer. An empty
  // variable fails the host check and gives the default.
  if (value == nullptr || !IsHostWithPort(value)) return fallback;
  return value;
}

std::string PointInfoUrl(bool testMode) {
  if (testMode) {
    return "https://" + ConfiguredHost(kDemoHostVariable, kDefaultDemoHost) +
           "/cgi-bin/get_point_info/get_point_info.cgi";
  }
  return "https://" + ConfiguredHost(kPointInfoHostVariable, kDefaultPointInfoHost) +
         "/cgi-bin/get_point_info/get_point_info.cgi/pi";
}

std::string TemplateUrl(bool testMode) {
  // Both modes use the same host variable; test mode changes just the script name.
  return "https://" + ConfiguredHost(kTemplateHostVariable, kDefaultTemplateHost) +
         (testMode ? "/cgi-bin/halcychange/index_ru_demo.cgi" : "/cgi-bin/halcychange/index.cgi");
}

bool CatalogOverPlainHttp() {
  const char* value = std::getenv(kCatalogPlainHttpVariable);
  return value != nullptr && std::string_view(value) == "1";
}

// The scheme and host of the catalog's files.
static std::string CatalogOrigin() {
  return (CatalogOverPlainHttp() ? "http://" : "https://") + ConfiguredHost(kCatalogHostVariable, kDefaultCatalogHost);
}

std::string ProviderListUrl() { return CatalogOrigin() + "/xml_cfg/ru_operators.xml"; }

std::string CategoryTreeUrl() { return CatalogOrigin() + "/xml_cfg/ru_category.xml"; }

}  // namespace halcyra
