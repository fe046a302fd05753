#include "driver/terminal/fixed_point_amount.h"

#include "driver/host/array_items.h"

namespace halcyra {

// The runtime's currency conversion keeps currency and integers exact, rounds other numbers to
// nearest-even in the default rounding mode, and refuses what does not fit. No double between:
// a currency amount beyond 2^53 ten-thousandths would lose its last digits there.
TMoney FixedPointAmount(const automation::Variant& Amount) { return TMoney{Amount.ToCurrency().units}; }

TMoney ArrayItemAmount(const automation::Variant& Array, int32_t Index) {
  return TMoney{ArrayItemCurrency(Array, Index, automation::Currency{}).units};
}

}  // namespace halcyra
