#pragma once
// Objects across the boundary. A runtime object handed to the platform is served by a platform
// IDispatch that forwards each call, its values converted on the way in and out; an object the
// platform hands in (a host's own) is used through a runtime IDispatch that does the same the
// other way. An object that crosses back comes out as the original, not a wrapper of a wrapper.
#include "platform/automation/com_ptr.h"

struct IDispatch;

namespace automation::win {

// A platform object serving `object`'s calls, with one reference for the caller; null for null.
::IDispatch* ExportObject(const DispatchPtr& object);

// A runtime object calling `object`; holds its own reference to it. Empty for null.
DispatchPtr ImportObject(::IDispatch* object);

// Platform objects made by ExportObject and not yet released: a module unloads only without any.
long LiveExports();

}  // namespace automation::win
