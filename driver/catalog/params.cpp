/*
 * Scans the list linearly and returns a copy; an absent key and an empty value look alike.
 */
#include "driver/catalog/params.h"

#include <algorithm>

namespace halcyra {

std::string ParamValue(const TParamsArray& params, std::string_view key) {
  auto it = std::find_if(params.begin(), params.end(), [key](const TParam& p) { return p.Key == key; });
  return it == params.end() ? std::string() : it->Value;
}

}  // namespace halcyra
