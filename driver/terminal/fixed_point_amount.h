#pragma once
// Host amounts into money, once, where they leave the host's values.
#include <cstdint>

#include "driver/support/money.h"
#include "platform/automation/variant.h"

namespace halcyra {

// A currency value as it is; an integer exactly; any other number multiplied by 10000 and rounded
// to the nearest integer, halves to the even neighbour. Raises automation::ConversionError for
// values outside the range and for NaN or text that is no number.
TMoney FixedPointAmount(const automation::Variant& Amount);

// Element `Index` of a one-dimensional host array as money; an absent, EMPTY or NULL element is 0.
TMoney ArrayItemAmount(const automation::Variant& Array, int32_t Index);

}  // namespace halcyra
