#pragma once
// Ordered key/value lists: request properties, receipt parameters, the customer's values and
// template fields. Order is meaningful; keys may repeat.
#include <string>
#include <string_view>
#include <vector>

namespace halcyra {

struct TParam {
  std::string Key;
  std::string Value;

  friend bool operator==(const TParam&, const TParam&) = default;
};

using TParamsArray = std::vector<TParam>;

// Value of the first pair whose key equals `key` exactly (case-sensitive); empty when none.
std::string ParamValue(const TParamsArray& params, std::string_view key);

}  // namespace halcyra
