#pragma once
// The driver's method names as the object itself hands them out, and the InData each one
// reads, written in eqhost's JSON form: for "help", completion and the errors of malformed
// InData.
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/dispatch.h"

namespace eqhost {

// Every name the object answers to, in DispID order. Throws std::runtime_error when the object
// does not list its names.
std::vector<std::string> MemberNames(automation::IDispatch& object);

// The InData `method` reads (letter case ignored), e.g. ["SERVICE-CODE"]; empty for a name
// this table does not know.
std::string_view InDataShape(std::string_view method);

// One line a name: the name, then its InData shape.
std::string MethodHelp(const std::vector<std::string>& names);

}  // namespace eqhost
