#pragma once
// The text a variant holds, reached where it lies: a secret read or wiped there leaves no copy.
#include <string>

#include "platform/automation/variant.h"

namespace halcyra {

// The text (or 8-bit string) a variant holds or references; nullptr for other kinds.
const std::string* TextInPlace(const automation::Variant& value);

// Wipes the text a variant holds itself (never caller storage it references).
void WipeOwnText(automation::Variant& value) noexcept;

}  // namespace halcyra
