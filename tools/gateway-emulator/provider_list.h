#pragma once
// The providers as the gateway knows them, read from the catalog file by the emulator's own
// reader: only what a gateway judges a request by (addresses, properties, fields, access
// numbers). It shares no code with the driver's catalog model, so a fault in one is seen by the
// other.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_node;
}

namespace halcyra::emulator {

enum class RequestKind { check, payment, status };
inline constexpr std::array<RequestKind, 3> kRequestKinds = {RequestKind::check, RequestKind::payment,
                                                             RequestKind::status};

enum class FieldKind { number, decimal, text, choice };

struct ProviderField {
  std::string id;
  FieldKind kind = FieldKind::text;
  int64_t min_size = 0;
  int64_t max_size = 0;
  bool required = true;
  bool masked = false;     // the client shapes the value by a mask
  bool formatted = false;  // the client rearranges the value by a format
  std::vector<std::string> choices;
};

struct RequestProperty {
  std::string name;
  std::string value;  // a template with {field} placeholders
};

struct ProviderEndpoint {
  std::string url;
  std::vector<RequestProperty> properties;
};

struct Provider {
  std::string id;
  int64_t cid = 0;
  std::vector<int64_t> tt_list;
  std::vector<ProviderField> fields;
  std::array<ProviderEndpoint, 3> endpoints;

  const ProviderEndpoint& Endpoint(RequestKind kind) const { return endpoints[static_cast<size_t>(kind)]; }
  const ProviderField* Field(std::string_view field_id) const;
};

class ProviderList {
 public:
  // Every enabled child of the document's root. Throws std::runtime_error on a malformed entry.
  void Load(const pugi::xml_node& root);

  size_t size() const { return providers_.size(); }
  const Provider& operator[](size_t i) const { return providers_[i]; }
  // The first provider of this id, or nullptr.
  const Provider* Find(std::string_view id) const;

 private:
  std::vector<Provider> providers_;
  std::unordered_map<std::string, size_t> by_id_;  // the first of each id
};

}  // namespace halcyra::emulator
