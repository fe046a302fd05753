#include "driver/gateway_driver/service_groups.h"

#include <cstdint>

#include "platform/automation/safe_array.h"

namespace halcyra {

using automation::Variant;

Variant ServiceGroupsValue(const std::vector<TGroupItem>& items) {
  if (items.empty()) return Variant();
  const auto n = static_cast<uint32_t>(items.size());
  automation::SafeArray nodes({{4, 0}, {n, 0}});
  for (uint32_t i = 0; i < n; ++i) {
    const TGroupItem& item = items[i];
    const auto k = static_cast<int32_t>(i);
    nodes.At({0, k}) = Variant(static_cast<int32_t>(item.FGroupItemType));
    nodes.At({1, k}) = Variant(item.FId);
    nodes.At({2, k}) = Variant(item.FName);
    if (item.FGroupItemType == TGroupItemType::group) nodes.At({3, k}) = ServiceGroupsValue(item.FItems);
  }
  return Variant(std::move(nodes));
}

}  // namespace halcyra
