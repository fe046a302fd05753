#include "driver/terminal/fixed_point_amount.h"

#include "platform/automation/variant.h"

namespace halcyra {

// The runtime's currency conversion multiplies and rounds to nearest-even in the default
// rounding mode, and refuses what does not fit.
automation::Currency FixedPointAmount(double Amount) { return automation::Variant(Amount).ToCurrency(); }

}  // namespace halcyra
