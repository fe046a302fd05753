#pragma once
// The catalog host's two files and the routes they give the gateway: the provider list names,
// per provider, the address of each of its three requests. The files name a placeholder
// origin that is replaced by the emulator's own HTTPS address when they are served.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/gateway-emulator/provider_list.h"

namespace halcyra::emulator {

inline constexpr char kOperatorsPath[] = "/xml_cfg/ru_operators.xml";
inline constexpr char kCategoryPath[] = "/xml_cfg/ru_category.xml";
inline constexpr char kDefaultFileOrigin[] = "https://halcyra-gateway.invalid";

struct ProviderRoute {
  const Provider* provider;
  RequestKind kind;
};

// `text` with every `from` replaced by `to`, in one pass.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

class Catalog {
 public:
  // Reads "ru_operators.xml" and "ru_category.xml" from `folder`, puts `gateway_origin` in
  // place of every `file_origin`, and checks that the result reads as a catalog. Throws
  // std::runtime_error.
  Catalog(const std::string& folder, const std::string& file_origin, const std::string& gateway_origin);

  const std::string& OperatorsText() const { return operators_text_; }
  const std::string& CategoryText() const { return category_text_; }
  const ProviderList& Providers() const { return providers_; }

  // The provider requests posted to this path (several when providers share an address), in
  // catalog order.
  std::vector<ProviderRoute> Route(std::string_view path) const;

 private:
  std::string operators_text_;
  std::string category_text_;
  ProviderList providers_;
  std::unordered_map<std::string, std::vector<ProviderRoute>> routes_;
};

}  // namespace halcyra::emulator
