/*
 * Defines the interfaces' destructors out of line, so their vtables are emitted here.
 */
#include "platform/automation/dispatch.h"

namespace automation {

IUnknown::~IUnknown() = default;
IDispatch::~IDispatch() = default;
IClassFactory::~IClassFactory() = default;

}  // namespace automation
