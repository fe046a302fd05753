#pragma once
// One-line rendering of host values for the debug log.
#include <string>

#include "platform/automation/variant.h"

namespace halcyra {

// Arrays as "[((a; b)(c; d))]", texts quoted with CR LF shown as \n, EMPTY, NULL, True/False.
std::string VariantToLogText(const automation::Variant& value);
std::string ArrayToLogText(const automation::SafeArray& array);

}  // namespace halcyra
