#pragma once
// The category tree as the host receives it from "GetServiceGroups": nested arrays of nodes.
#include "driver/catalog/group_item.h"
#include "platform/automation/variant.h"

namespace halcyra {

// A list of nodes as a two-dimensional array, first index 0..3 (type, id, name, children),
// second over the nodes; empty (unassigned) for no nodes, as a group's children are for none.
automation::Variant ServiceGroupsValue(const std::vector<TGroupItem>& items);

}  // namespace halcyra
