#pragma once
// The argument array of a host call and the write-back of its elements into the caller's
// references.
#include <string>

#include "platform/automation/dispatch.h"
#include "platform/automation/safe_array.h"

namespace halcyra {

// The argument array of a call and whether some argument was refused.
struct TArgumentArray {
  automation::SafeArray Values;
  // An argument nested beyond the runtime's limits (variant_nesting.h) is not copied: it
  // stays EMPTY here, and the call answers result code 1004 without running its handler.
  bool Refused = false;
};

// One-dimensional, lower bound 0, in the host's order (params holds them last-first). Every
// argument is taken by value with references followed; 16-bit integers become 32-bit.
TArgumentArray BuildArgumentArray(const automation::DISPPARAMS& params);

// The description a refused call answers with its code 1004.
std::string RefusedArgumentsText();

// Which arguments a call hands back. A public call returns OutData only: its InData and TimeOut
// are the caller's own values, and writing them back could only fail the call.
enum class TWriteBack { AllArguments, OutDataOnly };

// Moves element i into the caller's argument i when that argument is a reference (the element is
// spent: a long list reaches the caller without a copy): a variant receives it, typed storage of a supported kind (an
// array of variants included) the converted value. Any other referenced kind, or a value an array cannot take, raises
// DriverError with the text of result code 1004. Every argument is tried before the first
// failure is raised, so one argument that cannot be written costs no other its value.
// Arguments passed by value and positions the array no longer has are left alone.
void WriteBackArguments(automation::SafeArray& args, automation::DISPPARAMS& params,
                        TWriteBack which = TWriteBack::AllArguments);

}  // namespace halcyra
