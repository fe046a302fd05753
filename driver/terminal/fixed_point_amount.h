#pragma once
#include "platform/automation/values.h"

namespace halcyra {

// A host amount as four-decimal fixed point: multiplied by 10000 and rounded to the nearest
// integer, halves to the even neighbour. Raises automation::ConversionError for values outside
// the fixed-point range and for NaN.
automation::Currency FixedPointAmount(double Amount);

}  // namespace halcyra
