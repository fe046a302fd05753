#pragma once
// The gateway's fixed endpoints. Their host names are compiled-in defaults, each overridable by
// an environment variable holding host[:port], so the driver can be pointed at any gateway (the
// local emulator included).
#include <string>

namespace halcyra {

inline constexpr const char* kPointInfoHostVariable = "HALCYRA_POINT_INFO_HOST";
inline constexpr const char* kTemplateHostVariable = "HALCYRA_TEMPLATE_HOST";
inline constexpr const char* kDemoHostVariable = "HALCYRA_DEMO_HOST";
inline constexpr const char* kCatalogHostVariable = "HALCYRA_CATALOG_HOST";
// "1" fetches the catalog over plain HTTP, for a catalog host that has no HTTPS; any other value,
// or none, keeps HTTPS.
inline constexpr const char* kCatalogPlainHttpVariable = "HALCYRA_CATALOG_PLAIN_HTTP";

inline constexpr const char* kDefaultPointInfoHost = "service.halcyra.ru";
inline constexpr const char* kDefaultTemplateHost = "templates.halcyra.ru";
inline constexpr const char* kDefaultDemoHost = "demo.halcyra.ru";
inline constexpr const char* kDefaultCatalogHost = "xml.halcyra.ru";

// The variable's value when it is a plain host name or address with an optional port
// (1 … 65535); the default otherwise, so a value can never change the scheme or the path.
std::string ConfiguredHost(const char* variable, const char* fallback);

std::string PointInfoUrl(bool testMode);
std::string TemplateUrl(bool testMode);
// The catalog's files: over HTTPS unless the integrator asked for plain HTTP.
bool CatalogOverPlainHttp();
std::string ProviderListUrl();
std::string CategoryTreeUrl();

}  // namespace halcyra
