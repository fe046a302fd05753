#include "platform/automation/dispatch.h"

namespace automation {

IUnknown::~IUnknown() = default;
IDispatch::~IDispatch() = default;

}  // namespace automation
