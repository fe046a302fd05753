#pragma once
// One-line rendering of host values for the debug log.
#include <string>

#include "platform/automation/variant.h"

namespace halcyra {

// Arrays as "[((a; b)(c; d))]", texts quoted with CR LF shown as \n, EMPTY, NULL, True/False.
// Never raises for a value: what cannot be rendered is named in angle brackets
// ("<invalid date 1E20>").
std::string VariantToLogText(const automation::Variant& value);
std::string ArrayToLogText(const automation::SafeArray& array);
// The same text appended to `out`, which grows once for it.
void AppendLogText(std::string& out, const automation::Variant& value);
void AppendArrayLogText(std::string& out, const automation::SafeArray& array);
// At least the length of the value's text: for a buffer that several texts are appended to,
// sized once for all of them.
size_t LogTextBound(const automation::Variant& value);
// The text appended to `out` as it is, for a buffer sized by LogTextBound.
void AppendSizedLogText(std::string& out, const automation::Variant& value);

}  // namespace halcyra
