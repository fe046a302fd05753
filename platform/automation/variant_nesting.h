#pragma once
// How deep a caller's value nests, measured before anything copies it. Copying, converting and
// rendering a value recurse once per array level, so a value nested deeper than a stack allows,
// or one whose references close a cycle through an array, must be refused while it is still
// only the caller's. The walk itself keeps one frame per level, up to the limit, and stops once
// it has counted as many elements as a copy may make.
#include <cstddef>

#include "platform/automation/export.h"
#include "platform/automation/safe_array.h"

namespace automation {

class Variant;

struct NestingLimits {
  // Arrays inside arrays: an array holding scalars is one level.
  int depth = 64;
  // Elements of all arrays together, each counted once per path that reaches it.
  size_t elements = SafeArray::kMaxElements;
};

// True when `value`, references followed, stays within both limits. Raises ConversionError for
// a chain of references to variants that never ends, as reading the value does.
AUTOMATION_API bool WithinNestingLimits(const Variant& value, const NestingLimits& limits = {});

}  // namespace automation
