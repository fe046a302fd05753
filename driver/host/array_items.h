#pragma once
// Reading elements of host arrays with defaults.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/automation/variant.h"

namespace halcyra {

// True when value is a one-dimensional array holding element `index` that is neither EMPTY nor
// NULL. Raises ArrayIndexError for an index up to the high bound that lies below the lower bound.
bool HasArrayItem(const automation::Variant& value, int32_t index);

// The element converted with the standard conversion when HasArrayItem holds, else the default.
// A failed conversion raises.
std::string ArrayItemText(const automation::Variant& value, int32_t index, const std::string& defaultValue);
int32_t ArrayItemInt(const automation::Variant& value, int32_t index, int32_t defaultValue);
double ArrayItemFloat(const automation::Variant& value, int32_t index, double defaultValue);
automation::Currency ArrayItemCurrency(const automation::Variant& value, int32_t index,
                                       automation::Currency defaultValue);

// Fills targets[i] with element i of a one-dimensional array; a position the array lacks (or
// a value that is no array) leaves its target EMPTY.
void UnpackArray(const automation::Variant& array, std::initializer_list<automation::Variant*> targets);
void UnpackArray(const automation::SafeArray& array, std::initializer_list<automation::Variant*> targets);
// The same, the elements moved out of an array that is the caller's own copy.
void TakeArrayItems(automation::SafeArray& array, std::initializer_list<automation::Variant*> targets);

}  // namespace halcyra
