#pragma once
// Host values nested as deep as a test needs, built without recursion.
#include <utility>
#include <vector>

#include "platform/automation/variant.h"

namespace automation::test {

// `levels` one-element arrays around `innermost`.
inline Variant NestedArrays(int levels, Variant innermost = Variant(int32_t{1})) {
  Variant value = std::move(innermost);
  for (int i = 0; i < levels; ++i) {
    std::vector<Variant> items;
    items.push_back(std::move(value));
    value = Variant::Array(std::move(items));
  }
  return value;
}

// Makes `holder` an array whose only element refers back to `holder`: nested without end.
inline void MakeArrayCycle(Variant& holder) { holder = Variant::Array({Variant::ByRef(holder)}); }

}  // namespace automation::test
