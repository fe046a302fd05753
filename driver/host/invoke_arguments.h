#pragma once
// The argument array of a host call and the write-back of its elements into the caller's
// references.
#include "platform/automation/dispatch.h"
#include "platform/automation/safe_array.h"

namespace halcyra {

// One-dimensional, lower bound 0, in the host's order (params holds them last-first). Every
// argument is taken by value with references followed; 16-bit integers become 32-bit.
automation::SafeArray BuildArgumentArray(const automation::DISPPARAMS& params);

// Writes element i into the caller's argument i when that argument is a reference: a variant
// receives a copy, typed storage of a supported kind the converted value. Any other referenced
// kind raises DriverError with the text of result code 1004. Arguments passed by value and
// positions the array no longer has are left alone.
void WriteBackArguments(const automation::SafeArray& args, automation::DISPPARAMS& params);

}  // namespace halcyra
