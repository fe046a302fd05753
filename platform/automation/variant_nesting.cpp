#include "platform/automation/variant_nesting.h"

#include <cstddef>
#include <memory_resource>
#include <span>
#include <vector>

#include "platform/automation/variant.h"

namespace automation {
namespace {

// One array on the path from the value down to the element being looked at.
struct Level {
  std::span<const Variant> elements;
  size_t next = 0;
};

}  // namespace

bool WithinNestingLimits(const Variant& value, const NestingLimits& limits) {
  if (!value.IsArray()) return true;
  if (limits.depth < 1) return false;
  size_t counted = 0;
  // The path of the usual limit lies on the stack: every argument of every host call is walked.
  constexpr size_t kLevelsOnStack = 64;
  alignas(Level) std::byte stack[kLevelsOnStack * sizeof(Level)];
  std::pmr::monotonic_buffer_resource storage(stack, sizeof stack);
  std::pmr::vector<Level> path(&storage);
  path.reserve(static_cast<size_t>(limits.depth));
  const auto enter = [&](const SafeArray& array) {
    counted += array.Elements().size();
    path.push_back({array.Elements()});
    return counted <= limits.elements;
  };
  if (!enter(value.AsArray())) return false;
  while (!path.empty()) {
    Level& level = path.back();
    if (level.next == level.elements.size()) {
      path.pop_back();
      continue;
    }
    const Variant& element = level.elements[level.next++];
    if (!element.IsArray()) continue;
    if (path.size() == static_cast<size_t>(limits.depth)) return false;
    if (!enter(element.AsArray())) return false;
  }
  return true;
}

}  // namespace automation
