/*
 * Defines the out-of-line members of the runtime's exceptions; the call and activation errors keep
 * the HRESULT beside the message, so a handler can branch on the code without parsing text.
 */
#include "platform/automation/errors.h"

namespace automation {

// Out-of-line destructors anchor the type information in this library.
AutomationError::~AutomationError() = default;
ConversionError::~ConversionError() = default;
ArrayIndexError::~ArrayIndexError() = default;

CallError::CallError(HRESULT result, std::string source, const std::string& message)
    : AutomationError(message), result_(result), source_(std::move(source)) {}
CallError::~CallError() = default;

ActivationError::ActivationError(HRESULT result, const std::string& message)
    : AutomationError(message), result_(result) {}
ActivationError::~ActivationError() = default;

}  // namespace automation
