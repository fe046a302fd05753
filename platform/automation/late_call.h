#pragma once
// The caller's side of a late-bound call: resolve a method by name, pass the arguments in call
// order (build references with Variant::ByRef to let the callee write to caller storage), get
// the result. Failures throw CallError carrying the callee's HRESULT and exception text.
// The arguments are the caller's for the time of the call; names are UTF-8 (any letter case).
#include <string_view>
#include <vector>

#include "platform/automation/dispatch.h"
#include "platform/automation/export.h"
#include "platform/automation/variant.h"

namespace automation {

// Throws CallError with DISP_E_UNKNOWNNAME when the name does not resolve.
AUTOMATION_API DISPID ResolveName(IDispatch& object, std::string_view name);

AUTOMATION_API Variant CallMethod(IDispatch& object, DISPID dispId, std::vector<Variant> args);
AUTOMATION_API Variant CallMethod(IDispatch& object, std::string_view name, std::vector<Variant> args);

}  // namespace automation
