#pragma once
// The catalog host's two files and the routes they give the gateway: the provider list names,
// per provider, the address of each of its three requests. The files name a placeholder
// origin that is replaced by the emulator's own HTTPS address when they are served.
#include <string>
#include <string_view>
#include <vector>

#include "driver/catalog/service_providers.h"

namespace halcyra::emulator {

inline constexpr char kOperatorsPath[] = "/xml_cfg/ru_operators.xml";
inline constexpr char kCategoryPath[] = "/xml_cfg/ru_category.xml";
inline constexpr char kDefaultFileOrigin[] = "https://halcyra-gateway.invalid";

struct ProviderRoute {
  const TServiceProvider* provider;
  TSvcMethod kind;
};

class Catalog {
 public:
  // Reads "ru_operators.xml" and "ru_category.xml" from `folder`, puts `gateway_origin` in
  // place of every `file_origin`, and checks that the result reads as a catalog. Throws
  // std::runtime_error.
  Catalog(const std::string& folder, const std::string& file_origin, const std::string& gateway_origin);

  const std::string& OperatorsText() const { return operators_text_; }
  const std::string& CategoryText() const { return category_text_; }
  const TServiceProviders& Providers() const { return providers_; }

  // The provider requests posted to this path (several when providers share an address).
  std::vector<ProviderRoute> Route(std::string_view path) const;

 private:
  std::string operators_text_;
  std::string category_text_;
  TServiceProviders providers_;
  struct Entry {
    std::string path;
    ProviderRoute route;
  };
  std::vector<Entry> routes_;
};

}  // namespace halcyra::emulator
